#!/usr/bin/env python3
"""A mail server for the feedback-mail tests, on 127.0.0.1 only.

    smtp_tls_server.py DIR LOGIN PASSWORD

Makes in DIR a certificate authority (DIR/ca.pem, for the client to trust)
and starts three listeners on free ports, each speaking SMTP over TLS from
the first byte and accepting AUTH only for LOGIN and PASSWORD:
  trusted     a certificate from that authority for 127.0.0.1
  wrong_name  a certificate from that authority for another host name
  untrusted   a certificate for 127.0.0.1 from an authority nobody trusts
Prints their ports as one JSON line, then serves until its standard input
closes. Each accepted mail is written to DIR/mail/<n>.json: the envelope, the
account that logged in, the raw message and its headers and body as Python's
mail parser reads them.
"""
import asyncio
import json
import logging
import os
import socket
import ssl
import subprocess
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword
from email import message_from_bytes, policy


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def make_ca(d, name):
    key, cert = os.path.join(d, name + ".key"), os.path.join(d, name + ".pem")
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=" + name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return key, cert


def make_server_cert(d, name, ca, san):
    key, csr, cert, ext = (os.path.join(d, name + s) for s in (".key", ".csr", ".pem", ".ext"))
    with open(ext, "w") as f:
        f.write("subjectAltName=" + san + "\nbasicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", key, "-out", csr, "-subj", "/CN=" + name)
    openssl("x509", "-req", "-in", csr, "-CA", ca[1], "-CAkey", ca[0], "-CAcreateserial",
            "-out", cert, "-days", "2", "-extfile", ext)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    return context


class Mailbox:
    def __init__(self, d):
        self.dir = os.path.join(d, "mail")
        os.makedirs(self.dir, exist_ok=True)
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.content
        msg = message_from_bytes(raw, policy=policy.default)
        date = msg["date"]
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": session.auth_data.login.decode() if session.auth_data else None,
            "raw": raw.decode("ascii", "replace"),
            "subject": str(msg["subject"]),
            "from": str(msg["from"]),
            "to": str(msg["to"]),
            "date_parsed": bool(date is not None and date.datetime is not None),
            "message_id": str(msg["message-id"]),
            "body": msg.get_content().rstrip("\r\n"),
            "defects": [type(x).__name__ for x in msg.defects]
                       + [type(x).__name__ for k in msg.keys() for x in msg[k].defects],
        }
        self.count += 1
        path = os.path.join(self.dir, "%d.json" % self.count)
        with open(path + ".tmp", "w") as f:
            json.dump(record, f, ensure_ascii=False)
        os.replace(path + ".tmp", path)
        return "250 OK"


def main():
    # AUTH without STARTTLS is what we want here: TLS is there from the first byte.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    d, login, password = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
    ca = make_ca(d, "ca")
    other = make_ca(d, "other-ca")
    contexts = {
        "trusted": make_server_cert(d, "trusted", ca, "IP:127.0.0.1"),
        "wrong_name": make_server_cert(d, "wrong_name", ca, "DNS:mail.elsewhere.test"),
        "untrusted": make_server_cert(d, "untrusted", other, "IP:127.0.0.1"),
    }
    mailbox = Mailbox(d)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data == (login, password)
        # Not handled here: the server answers a refusal with its 535.
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    ports = {}
    for name, context in contexts.items():
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.bind(("127.0.0.1", 0))  # the free port is ours from here on
        ports[name] = sock.getsockname()[1]
        factory = lambda: SMTP(mailbox, hostname="127.0.0.1", auth_required=True, auth_require_tls=False,
                               authenticator=authenticate, loop=loop)
        loop.run_until_complete(loop.create_server(factory, sock=sock, ssl=context))
    print(json.dumps(ports), flush=True)

    # Serve until the test closes our standard input (or goes away).
    loop.add_reader(sys.stdin.fileno(), lambda: sys.stdin.buffer.read1(4096) or loop.stop())
    loop.run_forever()


if __name__ == "__main__":
    main()

#pragma once
// Building compact-protocol bytes for table tests, with the runtime's own
// writer so odd encodings (wrong wire types, duplicate fields, unknown ids)
// are easy to make.
#include <thrift/protocol/TCompactProtocol.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TBufferTransports.h>
#include <thrift/transport/TTransportException.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/thrift_serialize.h"

namespace wiretest {

namespace tp = apache::thrift::protocol;
namespace tt = apache::thrift::transport;
using Bytes = std::vector<uint8_t>;

class Writer {
  public:
    Writer() : buf_(std::make_shared<tt::TMemoryBuffer>()), p_(buf_) {}

    tp::TProtocol& p() { return p_; }

    Writer& Begin() {
        p_.writeStructBegin("");
        return *this;
    }
    Writer& End() {
        p_.writeFieldStop();
        p_.writeStructEnd();
        return *this;
    }
    Writer& I32(int16_t id, int32_t v) {
        p_.writeFieldBegin("", tp::T_I32, id);
        p_.writeI32(v);
        p_.writeFieldEnd();
        return *this;
    }
    Writer& Byte(int16_t id, int8_t v) {
        p_.writeFieldBegin("", tp::T_BYTE, id);
        p_.writeByte(v);
        p_.writeFieldEnd();
        return *this;
    }
    Writer& Bool(int16_t id, bool v) {
        p_.writeFieldBegin("", tp::T_BOOL, id);
        p_.writeBool(v);
        p_.writeFieldEnd();
        return *this;
    }
    Writer& Double(int16_t id, double v) {
        p_.writeFieldBegin("", tp::T_DOUBLE, id);
        p_.writeDouble(v);
        p_.writeFieldEnd();
        return *this;
    }
    Writer& Text(int16_t id, const std::string& v) {
        p_.writeFieldBegin("", tp::T_STRING, id);
        p_.writeString(v);
        p_.writeFieldEnd();
        return *this;
    }
    // A list<i32> field whose header announces `announced` as element type.
    Writer& I32List(int16_t id, const std::vector<int32_t>& v, tp::TType announced = tp::T_I32) {
        p_.writeFieldBegin("", tp::T_LIST, id);
        p_.writeListBegin(announced, static_cast<uint32_t>(v.size()));
        for (int32_t x : v) p_.writeI32(x);
        p_.writeListEnd();
        p_.writeFieldEnd();
        return *this;
    }
    Writer& TextList(int16_t id, const std::vector<std::string>& v) {
        p_.writeFieldBegin("", tp::T_LIST, id);
        p_.writeListBegin(tp::T_STRING, static_cast<uint32_t>(v.size()));
        for (const auto& x : v) p_.writeString(x);
        p_.writeListEnd();
        p_.writeFieldEnd();
        return *this;
    }
    // A struct field whose body `body` writes (fields only; Begin/End added).
    Writer& Struct(int16_t id, const std::function<void(Writer&)>& body) {
        p_.writeFieldBegin("", tp::T_STRUCT, id);
        Begin();
        body(*this);
        End();
        p_.writeFieldEnd();
        return *this;
    }
    // Field `id` as a list of `rows` structs, each written by `row(i)`.
    Writer& Rows(int16_t id, int rows, const std::function<void(Writer&, int)>& row) {
        p_.writeFieldBegin("", tp::T_LIST, id);
        p_.writeListBegin(tp::T_STRUCT, static_cast<uint32_t>(rows));
        for (int i = 0; i < rows; ++i) {
            Begin();
            row(*this, i);
            End();
        }
        p_.writeListEnd();
        p_.writeFieldEnd();
        return *this;
    }

    Bytes bytes() {
        uint8_t* b = nullptr;
        uint32_t n = 0;
        buf_->getBuffer(&b, &n);
        return Bytes(b, b + n);
    }

  private:
    std::shared_ptr<tt::TMemoryBuffer> buf_;
    tp::TCompactProtocolT<tt::TMemoryBuffer> p_;
};

// A table resource: the table struct with field 1 holding the rows.
inline Bytes Table(int rows, const std::function<void(Writer&, int)>& row) {
    Writer w;
    w.Begin().Rows(1, rows, row).End();
    return w.bytes();
}

// A table of one row.
inline Bytes OneRow(const std::function<void(Writer&)>& row) {
    return Table(1, [&](Writer& w, int) { row(w); });
}

// A keyed table resource: field 1 a map from each key to the record its
// writer makes.
inline Bytes KeyedTable(const std::vector<std::pair<int32_t, std::function<void(Writer&)>>>& entries) {
    Writer w;
    w.Begin();
    w.p().writeFieldBegin("", tp::T_MAP, 1);
    w.p().writeMapBegin(tp::T_I32, tp::T_STRUCT, static_cast<uint32_t>(entries.size()));
    for (const auto& [key, body] : entries) {
        w.p().writeI32(key);
        w.Begin();
        body(w);
        w.End();
    }
    w.p().writeMapEnd();
    w.p().writeFieldEnd();
    w.End();
    return w.bytes();
}

inline void Read(TBase& table, const Bytes& b) {
    Communication::ThriftSerialize::DeSerialize(table, b.data(), b.size());
}

inline Bytes Write(const TBase& table) {
    return *Communication::ThriftSerialize::Serialize(&table);
}

// The kind of protocol error a read raises, or -1 when it raises another
// error, or -2 when it succeeds.
inline int ProtocolErrorOf(TBase& table, const Bytes& b) {
    try {
        Read(table, b);
    } catch (const tp::TProtocolException& e) {
        return e.getType();
    } catch (const std::exception&) {
        return -1;
    }
    return -2;
}

}  // namespace wiretest

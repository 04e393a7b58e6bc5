// The INI reader and the text helpers: tables of inputs and what they give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../support/reset.h"
#include "engine/log.h"
#include "net/ini_reader.h"
#include "net/text_util.h"
#include "tests/support/expect_log.h"

namespace {

// One INI text and one lookup in it. The name becomes part of the test's name, so it has to be
// unique and keep to letters, digits and underscores.
struct IniCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    const char* value;  // GetValue
};

class IniCases : public ::testing::TestWithParam<IniCase> {};

// A lookup that finds nothing gives an empty string, so the cases that expect "" show that the
// line was dropped or the name did not match.
TEST_P(IniCases, ValueAsWritten) {
    IniReader ini;
    ini.Parse(GetParam().text);
    EXPECT_EQ(ini.GetValue(GetParam().section, GetParam().key), GetParam().value);
}

// Blanks around a section header are trimmed, but those around "=" are not: "a = 1" is stored as
// key "a " with value " 1". Only the first "=" splits, so "url=a=b" gives "a=b". "[]" is ignored
// and k still lands in s, while "[S]" returns to the earlier s because names ignore case.
INSTANTIATE_TEST_SUITE_P(
    Syntax, IniCases,
    ::testing::Values(IniCase{"names_ignore_case", "[Main]\nVolume=7\n", "main", "VOLUME", "7"},
                      IniCase{"indented_section", "   [Main]  \nA=1", "MAIN", "a", "1"},
                      IniCase{"first_value_wins", "[s]\nk=1\nk=2\n", "s", "k", "1"},
                      IniCase{"blanks_around_equals_kept", "[s]\na = 1\n", "s", "a ", " 1"},
                      IniCase{"spaced_key_needs_spaced_lookup", "[s]\na = 1\n", "s", "a", ""},
                      IniCase{"value_after_first_equals", "[s]\nurl=a=b\n", "s", "url", "a=b"},
                      IniCase{"comment_line", "[s]\n;k=1\n", "s", ";k", ""},
                      IniCase{"setting_before_section_dropped", "k=1\n[s]\n", "s", "k", ""},
                      IniCase{"empty_section_name_keeps_current", "[s]\n[]\nk=1\n", "s", "k", "1"},
                      IniCase{"repeated_section_adds", "[s]\na=1\n[t]\n[S]\nb=2\n", "s", "b", "2"},
                      IniCase{"crlf_line_ends", "[s]\r\nk=v\r\n", "s", "k", "v"},
                      IniCase{"empty_key_skipped", "[s]\n=v\n", "s", "", ""},
                      IniCase{"line_without_equals_skipped", "[s]\nnothing\n", "s", "nothing", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniReader, TypedLookupsFallBackToDefaults) {
    IniReader ini;
    ini.Parse("[n]\ni=42\nf=2.5\nbad=abc\nempty=\nhex=0x10\nbig=99999999999\n");
    EXPECT_EQ(ini.GetInt("n", "i", 0), 42);
    EXPECT_EQ(ini.GetInt("n", "bad", -1), -1);
    // The whole value has to be a decimal number, so "0x10" gives the default and not 0 or 16.
    EXPECT_EQ(ini.GetInt("n", "hex", -1), -1);
    // 99,999,999,999 does not fit into 32 bits, and overflow also falls back to the default
    // instead of throwing.
    EXPECT_EQ(ini.GetInt("n", "big", -1), -1);
    EXPECT_FLOAT_EQ(ini.GetFloat("n", "f", 0), 2.5f);
    EXPECT_FLOAT_EQ(ini.GetFloat("n", "bad", 9.5f), 9.5f);
    EXPECT_DOUBLE_EQ(ini.GetDouble("n", "missing", 1.25), 1.25);
    // A key that is present but empty counts as missing for GetString.
    EXPECT_EQ(ini.GetString("n", "empty", "dflt"), "dflt");
    EXPECT_EQ(ini.GetString("n", "i", "dflt"), "42");
}

TEST(IniReader, EmptyTextKeepsContent) {
    IniReader ini;
    ini.Parse("[s]\nk=1\n");
    // Empty text is no new content, so k survives. The non-empty text after it replaces
    // everything, including sections it does not mention.
    ini.Parse("");
    EXPECT_EQ(ini.GetValue("s", "k"), "1");
    ini.Parse("[t]\nk=2\n");
    EXPECT_EQ(ini.GetValue("s", "k"), "");
}

TEST(TextUtil, Splits) {
    EXPECT_EQ(TextUtil::ConventString2IntBySplitSign("1,2,3", ','), (std::vector<int32_t>{1, 2, 3}));
    // Splitting an empty string still gives one empty piece, and that piece is not a number. The
    // caller therefore has to check for empty input before asking for integers.
    EXPECT_THROW(TextUtil::ConventString2IntBySplitSign("", ','), std::invalid_argument);
    EXPECT_THROW(TextUtil::ConventString2IntBySplitSign("1,x", ','), std::invalid_argument);
    // Above 2,147,483,647, and reported with a different exception type from text that is no
    // number.
    EXPECT_THROW(TextUtil::ConventString2IntBySplitSign("3000000000", ','), std::out_of_range);
    EXPECT_EQ(TextUtil::ConventString2FloatBySplitSign("1.5|-2", '|'), (std::vector<float>{1.5f, -2.0f}));
    // Empty pieces between separators are kept, so positions in the result match those in the
    // input.
    EXPECT_EQ(TextUtil::ConventString2StringBySplitSign("a,,b", ','),
              (std::vector<std::string>{"a", "", "b"}));
}

// One input with the results of both functions: handled for the colour rewriting, cut for the
// removal of tags.
struct TagCase {
    const char* in;
    const char* handled;  // HandleServerStr
    const char* cut;      // CutServerStr
};

// HandleServerStr turns a font tag into "[FF0000]" and its end into "[-]", and leaves other tags
// as they are. CutServerStr drops everything from "<" to ">", and with no ">" it drops the rest,
// so "ab<c" becomes "ab".
TEST(TextUtil, ServerTags) {
    const TagCase cases[] = {
        {"<font color=\"#FF0000\">hi</font>", "[FF0000]hi[-]", "hi"},
        {"a<b>c</b>d", "a<b>c</b>d", "acd"},
        {"ab<c", "ab<c", "ab"},
        {"plain", "plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(TextUtil::HandleServerStr(c.in), c.handled);
        EXPECT_EQ(TextUtil::CutServerStr(c.in), c.cut);
    }
}

class TextUtilFiles : public FreshProcessTest {};

TEST_F(TextUtilFiles, ArraysAndBase64) {
    ExpectLog nullArgs("IsArrayEmpty, parameters is null...");
    // The integer is skipped without a gap, and each string is followed by a comma, including the
    // last.
    EXPECT_EQ(TextUtil::GetStringArray({std::string("a"), 1, std::string("b")}), "a,b,");
    // A null pointer counts as empty but is logged as an error; the vector without elements gives
    // the same answer.
    EXPECT_TRUE(TextUtil::IsArrayEmpty(nullptr));
    std::vector<std::any> empty;
    EXPECT_TRUE(TextUtil::IsArrayEmpty(&empty));
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "IsArrayEmpty, parameters is null..."));
    // Empties the log, so the warning found below has to come from the Base64 calls.
    eng::Log::Clear();
    // The two characters are six bytes in UTF-8, which give eight Base64 characters without
    // padding.
    EXPECT_EQ(TextUtil::ToBase64String("中文"), "5Lit5paH");
    EXPECT_EQ(TextUtil::ToBase64String(""), "");
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Warning, "TextUtil.ToBase64String, text is null."));
}

TEST_F(TextUtilFiles, LineFiles) {
    const std::string dir = SandboxDataDir();
    // A missing file gives no value at all, which a caller can tell apart from an empty list of
    // lines.
    EXPECT_FALSE(TextUtil::ReadFile(dir, "lines.txt").has_value());
    // The first call creates the file and the second appends to it.
    TextUtil::WriteToLine(dir, "lines.txt", "one");
    TextUtil::WriteToLine(dir, "lines.txt", "two");
    EXPECT_EQ(*TextUtil::ReadFile(dir, "lines.txt"), (std::vector<std::string>{"one", "two"}));

    // Lines are numbered from 1. With two lines in the file, 0 and 3 are both out of range and
    // return false, and the check after the valid edit shows that they changed nothing.
    EXPECT_FALSE(TextUtil::EditoFileLine(dir, "lines.txt", 0, "x"));
    EXPECT_FALSE(TextUtil::EditoFileLine(dir, "lines.txt", 3, "x"));
    EXPECT_TRUE(TextUtil::EditoFileLine(dir, "lines.txt", 2, "zwei"));
    EXPECT_EQ(*TextUtil::ReadFile(dir, "lines.txt"), (std::vector<std::string>{"one", "zwei"}));

    // Replaces the whole content, unlike WriteToLine, so both earlier lines are gone.
    TextUtil::WriteFile(dir, "lines.txt", {"only"});
    EXPECT_EQ(*TextUtil::ReadFile(dir, "lines.txt"), (std::vector<std::string>{"only"}));
    EXPECT_TRUE(TextUtil::DeleteFile(dir, "lines.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir + "//lines.txt"));
    // A folder that does not exist gives false and no exception.
    EXPECT_FALSE(TextUtil::DeleteFile(dir + "/no_such_folder", "lines.txt"));
}

}  // namespace

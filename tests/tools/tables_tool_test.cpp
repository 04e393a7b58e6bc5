// qorv-tables as the content build and people use it: decode, encode, check.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/table_json.h"

namespace fs = std::filesystem;
using tables::Json;

namespace {

// An exit status is never negative, so the initial -1 cannot match the 0, 1 or 2 the tests expect,
// and a run that did not end normally shows up as a failure.
struct Result {
    int code = -1;
    std::string out, err;
};

// Binary mode keeps the bytes exactly as the tool wrote them. A file that cannot be opened reads
// as an empty string rather than stopping the test.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TablesTool : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name together give each test its own folder, so tests
        // running at the same time in separate processes do not overwrite each other's files.
        // Process ids get reused, which is why leftovers are removed before the folder is made.
        dir_ = fs::path(::testing::TempDir()) /
               ("qorv_tables_tool_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool with arguments that are our own fixed paths and names.
    Result Run(const std::vector<std::string>& args) {
        // The single quotes carry spaces and other shell characters through to the tool unchanged.
        // An argument must therefore not contain a single quote itself.
        std::string cmd = std::string("'") + QORV_TABLES_TOOL + "'";
        for (const auto& a : args) cmd += " '" + a + "'";
        // Every run writes to the same two files, replacing the output of the run before. The
        // Result holds copies of the text, so an earlier one stays usable after another call.
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        cmd += " >'" + out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(cmd.c_str());
        Result r;
        // std::system returns a wait status, not the exit code itself, so the code has to be taken
        // out with WEXITSTATUS, and that is meaningful only after WIFEXITED holds.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    std::string File(const std::string& name, const std::string& content) {
        const fs::path p = dir_ / name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file. The tool started afterwards thus sees the whole content.
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    std::string Bytes(const std::string& name, const std::vector<uint8_t>& b) {
        // Building the string from a pair of iterators keeps zero bytes, which many of these
        // inputs contain. Going through a C string would cut the input at the first one.
        return File(name, std::string(b.begin(), b.end()));
    }
    fs::path dir_;
};

TEST_F(TablesTool, DecodePrintsRowsInFieldOrder) {
    Result r = Run({"decode", "HeroConfig", Bytes("one", {0x19, 0x1C, 0x15, 0x02, 0x00, 0x00})});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Json::parse(r.out), Json::parse(R"({"Data":[{"id":1}]})"));

    const std::string in = File("h.json", R"({"Data":[{"open_des":"x","name":"甲","id":4,"bufflist":[]}]})");
    // An assertion, because the decode below reads the file this run writes and would only produce
    // a misleading second failure without it.
    ASSERT_EQ(Run({"encode", "HeroConfig", in, (dir_ / "h.bin").string()}).code, 0);
    // The source lists open_des, name, id, bufflist. The output is searched as raw text because
    // the order of the keys is the point here; the match also shows that an empty list is kept and
    // that the Chinese name is printed unescaped.
    r = Run({"decode", "HeroConfig", (dir_ / "h.bin").string()});
    EXPECT_EQ(r.code, 0);
    // Keys come in field-id order whatever the source order.
    EXPECT_NE(r.out.find(R"({"id":4,"name":"甲","bufflist":[],"open_des":"x"})"), std::string::npos) << r.out;
}

TEST_F(TablesTool, DecodeFailureKeepsWhatTheTableReadAndExitsOne) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* stdoutJson;
    } cases[] = {
        {"stop field only", {0x00}, "{}"},
        {"empty file", {}, "{}"},
        {"second row cut", {0x19, 0x2C, 0x15, 0x02, 0x00, 0x15, 0x04}, R"({"Data":[{"id":1}]})"},
        {"row without id", {0x19, 0x2C, 0x15, 0x02, 0x00, 0x25, 0x02, 0x00, 0x00}, R"({"Data":[{"id":1}]})"},
    };
    // In every case the run fails, yet stdout must still hold valid JSON with the rows finished
    // before the failure. For "second row cut" that is the row with id 1, while the half-read row
    // is dropped; with no finished row it is an empty object.
    for (const Case& c : cases) {
        Result r = Run({"decode", "LevelConfig", Bytes("t", c.bytes)});
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_EQ(Json::parse(r.out), Json::parse(c.stdoutJson)) << c.what;
        EXPECT_NE(r.err.find("LevelConfigTable"), std::string::npos) << c.what << ": " << r.err;
    }
}

TEST_F(TablesTool, TextsThatAreNotUtf8AreNamedAndEveryRowIsPrinted) {
    // 0x80 is a lone continuation byte, 0xFF never occurs in UTF-8.
    struct Case {
        const char* what;
        const char* record;
        std::vector<uint8_t> bytes;
        const char* stdoutJson;
        // Places that must all appear on stderr. The "both rows" case lists two, so a tool that
        // stopped at the first bad text would fail it.
        std::vector<const char*> named;
    } cases[] = {
        {"second row's cn",
         "LanguageConfig",
         {0x19, 0x2C, 0x15, 0x02, 0x18, 0x01, 'a', 0x00, 0x15, 0x06, 0x18, 0x01, 0x80, 0x00, 0x00},
         R"({"Data":[{"id":1,"cn":"a"},{"id":3}]})",
         {"Data[1] (id 3).cn"}},
        {"a later text of the first row",
         "LanguageConfig",
         {0x19, 0x2C, 0x15, 0x02, 0x18, 0x01, 'a', 0x18, 0x01, 0x80, 0x00, 0x15, 0x06, 0x18, 0x01, 'b', 0x00,
          0x00},
         R"({"Data":[{"id":1,"cn":"a"},{"id":3,"cn":"b"}]})",
         {"Data[0] (id 1).en"}},
        {"both rows",
         "LanguageConfig",
         {0x19, 0x2C, 0x15, 0x02, 0x28, 0x01, 0x80, 0x00, 0x15, 0x06, 0x38, 0x01, 0xFF, 0x00, 0x00},
         R"({"Data":[{"id":1},{"id":3}]})",
         {"Data[0] (id 1).en", "Data[1] (id 3).cn_hk"}},
        {"an entry of a text list",
         "SJConfig",
         {0x19, 0x1C, 0x15, 0x02, 0x49, 0x28, 0x02, 'o', 'k', 0x01, 0x80, 0x00, 0x00},
         R"({"Data":[{"id":1}]})",
         {"Data[0] (id 1).sjdes[1]"}},
    };
    for (const Case& c : cases) {
        Result r = Run({"decode", c.record, Bytes("t", c.bytes)});
        EXPECT_EQ(r.code, 1) << c.what;
        // Only the bad text is left out of the printed row: in the first case the second row comes
        // out as {"id":3}, without its cn. A text list with one bad entry is dropped whole, as the
        // sjdes case shows. The exit code of 1 tells the caller that something is missing.
        EXPECT_EQ(Json::parse(r.out), Json::parse(c.stdoutJson)) << c.what;
        EXPECT_NE(r.err.find("UTF-8"), std::string::npos) << c.what << ": " << r.err;
        for (const char* n : c.named) EXPECT_NE(r.err.find(n), std::string::npos) << c.what << ": " << r.err;
    }
}

TEST_F(TablesTool, KeyedTableForm) {
    const std::string json =
        R"({"skillBaseConfigMap":[{"key":5,"value":{"id":9,"skillIcon":"i","priority":-3,"moveCancel":false}},{"key":7,"value":{}}]})";
    // The first entry has key 5 but id 9, so the key cannot be taken from the row. The negative
    // priority, the false flag and the empty value must come back as given, because set-to-false
    // and not-set are different things.
    ASSERT_EQ(Run({"encode", "SkillBaseConfig", File("k.json", json), (dir_ / "k.bin").string()}).code, 0);
    Result r = Run({"decode", "SkillBaseConfig", (dir_ / "k.bin").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Json::parse(r.out), Json::parse(json));
    // For a keyed table the lone stop byte is a valid empty table and exits with 0. The same byte
    // is a failure for LevelConfig in the test above.
    r = Run({"decode", "SkillBaseConfig", Bytes("stop", {0x00})});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(Json::parse(r.out), Json::object());
}

TEST_F(TablesTool, EncodeErrorsNameTheRowAndField) {
    struct Case {
        const char* record;
        const char* json;
        // A part of the expected message. The row's id is included once it is known; for an id of
        // 1.5 the place is just Data[0].id. The range cases sit outside their types: 2147483648 is
        // one above the largest i32, and 200 is above the 127 a signed byte can hold.
        const char* mention;
    } cases[] = {
        {"HeroConfig", R"({"Data":[{"id":1},{"id":2,"nmae":"x"}]})",
         R"(Data[1] (id 2): field "nmae" is not in HeroConfig)"},
        {"HeroConfig", R"({"Data":[{"id":1,"name":5}]})", "Data[0] (id 1).name: expected a string"},
        {"HeroConfig", R"({"Data":[{"id":1,"att_value":[1,"2"]}]})",
         "Data[0] (id 1).att_value[1]: expected an i32"},
        {"HeroConfig", R"({"Data":[{"id":2147483648}]})", "expected an i32 number, got 2147483648"},
        {"HeroConfig", R"({"Data":[{"id":1.5}]})", "Data[0].id: expected an i32"},
        {"HeroConfig", R"({"Data":[{"name":"无编号"}]})", R"(Data[0]: required field "id" is missing)"},
        {"CardConfig", R"({"Data":[{"id":3}]})", R"(Data[0] (id 3): required field "model" is missing)"},
        {"HeroConfig", R"({"Data":{"id":1}})", "Data: expected an array"},
        {"HeroConfig", R"({"Rows":[]})", R"(field "Rows" is not in HeroConfigTable)"},
        {"HeroConfig", R"({})", R"(required field "Data" is missing)"},
        {"HeroConfig", R"({"Data":[)", "parse"},
        {"SkillBaseConfig", R"({"skillBaseConfigMap":[{"key":1,"value":{"priority":200}}]})",
         "priority: expected a byte"},
        {"SkillBaseConfig", R"({"skillBaseConfigMap":[{"key":1,"value":{}},{"key":1,"value":{}}]})",
         "duplicate key 1"},
        {"SkillBaseConfig", R"({"skillBaseConfigMap":[{"key":1,"value":{"moveCancel":1}}]})",
         "expected true or false"},
    };
    for (const Case& c : cases) {
        const std::string out = (dir_ / "out.bin").string();
        Result r = Run({"encode", c.record, File("in.json", c.json), out});
        EXPECT_EQ(r.code, 1) << c.json;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.json << "\n" << r.err;
        // A failed encode must leave no output file behind. All cases share this path, so a file
        // left by one would also fail the ones after it.
        EXPECT_FALSE(fs::exists(out)) << c.json;
    }
}

TEST_F(TablesTool, EveryRecordNameIsAccepted) {
    // Walks the schema list itself, so a newly added table is covered without touching this test.
    // Each schema gets a minimal input for its form: the stop byte alone for a keyed table, the
    // three-byte one for the others.
    for (const auto& s : tables::AllTableSchemas()) {
        Result r =
            Run({"decode", s.record,
                 Bytes("t", s.keyed ? std::vector<uint8_t>{0x00} : std::vector<uint8_t>{0x19, 0x0C, 0x00})});
        EXPECT_EQ(r.code, 0) << s.record << ": " << r.err;
    }
    Result r = Run({"decode", "NoSuchConfig", Bytes("t", {0x00})});
    // A wrong record name or command exits with 2, which lets a build script tell a wrong call
    // from the 1 that bad data gives.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("NoSuchConfig"), std::string::npos);
    EXPECT_EQ(Run({"frobnicate"}).code, 2);
}

TEST_F(TablesTool, EveryContentTableRoundTrips) {
    int tablesSeen = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(QORV_CONTENT_DIR) / "tables")) {
        if (entry.path().extension() != ".json") continue;
        // The file name without its ending is passed as the record name, so HeroConfig.json is
        // encoded as HeroConfig.
        const std::string record = entry.path().stem().string();
        const std::string bin = (dir_ / (record + ".bin")).string();
        Result e = Run({"encode", record, entry.path().string(), bin});
        ASSERT_EQ(e.code, 0) << record << ": " << e.err;
        Result d = Run({"decode", record, bin});
        ASSERT_EQ(d.code, 0) << record << ": " << d.err;
        // Both sides are parsed first, so spacing and line breaks in the content file make no
        // difference.
        EXPECT_EQ(Json::parse(d.out), Json::parse(Slurp(entry.path()))) << record;
        ++tablesSeen;
    }
    // Guards against a wrong or empty folder, where the loop would pass without testing a table.
    // Adding or removing a content table means changing this number.
    EXPECT_EQ(tablesSeen, 13);
}

TEST_F(TablesTool, CheckPassesOnTheContentAndNamesTheBrokenRow) {
    const fs::path src = fs::path(QORV_CONTENT_DIR) / "tables";
    // The unedited content has to pass first; only then can a failure below be put down to the one
    // edit made there.
    EXPECT_EQ(Run({"check", src.string()}).code, 0);

    struct Case {
        const char* file;
        // Must match the content file character for character, spacing included. The closing comma
        // in texts such as {"id":1, keeps them from matching id 10 or 11.
        const char* from;
        const char* to;
        const char* mention;
    } cases[] = {
        {"StageConfig.json", R"("bossid":[201,)", R"("bossid":[9999,)",
         "StageConfig.Data[0] (id 1): bossid[0] = 9999 is not a CardConfig id"},
        {"HeroConfig.json", R"("skillidlist":[1])", R"("skillidlist":[777])",
         "HeroConfig.Data[0] (id 1): skillidlist[0] = 777 is not a SkillConfig id"},
        {"HeroConfig.json", R"({"id":8,)", R"({"id":9,)", "HeroConfig: the game needs a row with id 8"},
        {"LanguageConfig.json", R"({"id":2001,)", R"({"id":3001,)",
         "LanguageConfig: the game needs a row with id 2001"},
        {"CardConfig.json", R"({"id":1,)", R"({"id":2,)", "CardConfig: the game needs a row with id 1"},
        {"ZhufuConfig.json", R"({"id":1,)", R"({"id":555,)",
         "ZhufuConfig.Data[0] (id 555): id 555 is not a BuffConfig id"},
        {"StageConfig.json", R"({"id":2,)", R"({"id":1,)",
         "StageConfig.Data[1] (id 1): id used by an earlier row"},
        {"BuffConfig.json", R"({"id":304,)", R"({"id":305,)", "BuffConfig: the game needs a row with id 304"},
        {"BuffConfig.json", R"("buff_type":72,"effect_res":"","value1":0,"value2":0,"value3":101)",
         R"("buff_type":72,"effect_res":"","value1":0,"value2":0,"value3":9101)",
         "(id 74): value3 = 9101 (the buff it gives) is not a BuffConfig id"},
        {"SkillConfig.json", R"("skill_value2":[40],"skill_value3":[107])",
         R"("skill_value2":[40],"skill_value3":[9107])",
         "skill_value3[0] = 9107 (an added buff) is not a BuffConfig id"},
    };
    for (const Case& c : cases) {
        const fs::path copy = dir_ / "tables";
        // Each case starts from a fresh copy, so edits do not pile up and the message belongs to
        // this case alone.
        fs::remove_all(copy);
        fs::copy(src, copy);
        std::string text = Slurp(copy / c.file);
        const size_t at = text.find(c.from);
        // Stops the test when the content no longer holds the text to replace. Otherwise an
        // unchanged table would be checked and the failure would point the wrong way.
        ASSERT_NE(at, std::string::npos) << c.from;
        // Replaces the first occurrence only, so later rows with the same text stay as they are.
        text.replace(at, std::string(c.from).size(), c.to);
        std::ofstream(copy / c.file, std::ios::binary | std::ios::trunc) << text;
        Result r = Run({"check", copy.string()});
        EXPECT_EQ(r.code, 1) << c.mention;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
    }
}

}  // namespace

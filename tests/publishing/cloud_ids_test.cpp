// The ids the account service and the file store hand out come from the
// `next` of their files in the platform folder: a file whose `next` is not
// an id they could have written is refused naming it, and past the last id
// nothing new is made (and the file stays as it was).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/application.h"
#include "engine/runtime/harness.h"
#include "platform/cloud_services.h"
#include "platform/install.h"
#include "platform/platform_config.h"

namespace fs = std::filesystem;

namespace {

eng::HarnessOptions StandIns() {
    eng::HarnessOptions o;
    o.start = [] {
        platform::InstallStandIns();
        platform::PlatformConfig::Load();
    };
    return o;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The task's failure text; empty when it succeeded.
template <class T>
std::string Outcome(eng::Harness& h, eng::Task<T> task) {
    EXPECT_TRUE(h.RunUntil([&] { return task.IsCompleted(); }, 120)) << "the task never completed";
    return task.IsFaulted() ? platform::FailureText(task.Exception()) : std::string();
}

struct NextCase {
    const char* next;  // as written in the file
    bool refused;      // the file is refused on reading
    bool full;         // the file reads, but no id is left
    const char* made;  // else the id handed out
};
const NextCase kNextCases[] = {
    {"9223372036854775807", true, false, ""},
    {"18446744073709551615", true, false, ""},
    {"2147483648", true, false, ""},
    {"0", true, false, ""},
    {"-1", true, false, ""},
    {"2147483647", false, true, ""},
    {"2147483646", false, false, "2147483646"},
};

// For a case that is refused or full: the error names the file and why, and
// the file is left as it was. Else the call succeeded. True when refused.
bool ExpectRefused(const NextCase& c, const std::string& file, const std::string& text,
                   const std::string& error) {
    if (!c.refused && !c.full) {
        EXPECT_EQ(error, "");
        return false;
    }
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_NE(error.find(c.refused ? "next is not an id in 1..2147483647" : "every id is taken"),
              std::string::npos)
        << error;
    EXPECT_EQ(Read(file), text) << "left as it was";
    return true;
}

}  // namespace

TEST(CloudIds, AnAccountsFileWithANextOutOfRangeIsRefusedNamingIt) {
    eng::Harness h(StandIns());
    const std::string file = platform::CloudFileStore::Folder() + "/accounts.json";
    for (const auto& c : kNextCases) {
        SCOPED_TRACE(c.next);
        const std::string text = std::string(R"({"next": )") + c.next + R"(, "users": {}})";
        Write(file, text);
        const std::string error = Outcome(h, platform::AccountService::ExternalLogin("device-1"));
        if (ExpectRefused(c, file, text, error)) continue;
        EXPECT_NE(Read(file).find(std::string("acc-") + c.made), std::string::npos) << Read(file);
        EXPECT_NE(Read(file).find("\"next\": 2147483647"), std::string::npos) << Read(file);
    }
}

TEST(CloudIds, AStoreIndexWithANextOutOfRangeIsRefusedNamingIt) {
    eng::Harness h(StandIns());
    ASSERT_EQ(Outcome(h, platform::AccountService::ExternalLogin("device-1")), "");
    ASSERT_EQ(Outcome(h, platform::CloudFileStore::Initialize(true)), "");
    const std::string file = platform::CloudFileStore::Folder() + "/index.json";
    for (const auto& c : kNextCases) {
        SCOPED_TRACE(c.next);
        const std::string text = std::string(R"({"next": )") + c.next + R"(, "files": []})";
        Write(file, text);
        const std::string error = Outcome(h, platform::CloudFileStore::CreateFile("save", "bytes"));
        if (ExpectRefused(c, file, text, error)) continue;
        EXPECT_NE(Read(file).find(std::string("sav-") + c.made), std::string::npos) << Read(file);
    }
}

// Records of another shape are damaged records, said naming the file, not a
// library's type error on the way.
TEST(CloudIds, AccountRecordsOfAnotherShapeAreRefusedNamingTheFile) {
    eng::Harness h(StandIns());
    const std::string file = platform::CloudFileStore::Folder() + "/accounts.json";
    for (const char* users : {R"({"device-1": {"account": 5}})", R"({"device-1": 7})",
                              R"({"device-1": {"account": "acc-1", "personas": {}}})",
                              R"({"device-1": {"account": "acc-1", "personas": [{"id": 9}]}})"}) {
        SCOPED_TRACE(users);
        Write(file, std::string(R"({"next": 2, "users": )") + users + "}");
        const std::string error = Outcome(h, platform::AccountService::ExternalLogin("device-1"));
        EXPECT_NE(error.find(file + ": the account service's records are damaged"), std::string::npos)
            << error;
    }
}

// An entry's times and size are whole numbers as the store wrote them; one
// beyond int64's range is damage, never read as a wrapped negative number.
TEST(CloudIds, AnIndexEntrysNumbersAreReadByTheirValue) {
    const struct {
        const char* created;
        const char* size;
        bool reads;
    } cases[] = {
        {"1700000000", "5", true},
        {"-9223372036854775808", "9223372036854775807", true},
        {"18446744073709551615", "5", false},  // would be -1
        {"1700000000", "18446744073709551615", false},
        {"1700000000.0", "5", false},
        {"1700000000", "-1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.created) + ", " + c.size);
        const std::string text = std::string(R"({"next": 2, "files": [{"id": "sav-1", "owner": "acc-1",)") +
                                 R"( "name": "save", "created": )" + c.created +
                                 R"(, "modified": 1700000000,)" + R"( "size": )" + c.size +
                                 R"(, "deleted": false}]})";
        std::vector<platform::CloudFileStore::IndexEntry> entries;
        int64_t next = 0;
        std::string why;
        EXPECT_EQ(platform::CloudFileStore::ParseIndex(text, entries, next, &why), c.reads) << why;
        if (c.reads) {
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(std::to_string(entries[0].created), c.created);
            EXPECT_EQ(std::to_string(entries[0].size), c.size);
        } else {
            EXPECT_EQ(why, "the store's index is damaged");
        }
    }
}

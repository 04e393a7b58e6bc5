/*
 * Gives each save test a new temporary data folder and converts between files, byte vectors and
 * 32-bit integers. SetUp creates the folder and makes it the engine's persistent data path;
 * TearDown deletes it. A test can build bytes with Int32Bytes, store them with WriteBytes, and
 * look at them again through ReadBytes and Int32At.
 */
#include "tests/save/save_fixture.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/application.h"
#include "tests/support/expect_log.h"

void SaveTest::SetUp() {
    FreshProcessTest::SetUp();
    // Loads and saves write the game's trace lines at error level.
    ExpectLog::GameTraces();
    std::string tmpl = (std::filesystem::temp_directory_path() / "qorv-save-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so dataDir can be taken from tmpl only
    // after this call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dataDir = tmpl;
    eng::Application::SetPersistentDataPath(dataDir.string());
}

void SaveTest::TearDown() {
    FreshProcessTest::TearDown();
    // With an error_code, remove_all reports a failure here instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

std::string SaveTest::SaveFile(const std::string& name) const {
    return (dataDir / "android" / name).string();
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int32_t Int32At(const std::vector<uint8_t>& b, size_t o) {
    if (o + 4 > b.size()) {
        ADD_FAILURE() << "offset " << o << " is past the end (" << b.size() << " bytes)";
        return 0;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(b[o]) | (static_cast<uint32_t>(b[o + 1]) << 8) |
                                (static_cast<uint32_t>(b[o + 2]) << 16) |
                                (static_cast<uint32_t>(b[o + 3]) << 24));
}

std::vector<uint8_t> Int32Bytes(std::initializer_list<int32_t> values) {
    std::vector<uint8_t> out;
    for (int32_t v : values) {
        const auto u = static_cast<uint32_t>(v);
        // Least significant byte first, the order Int32At reads: 258 becomes 02 01 00 00.
        for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(u >> s));
    }
    return out;
}

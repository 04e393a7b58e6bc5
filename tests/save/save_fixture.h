#pragma once
// A fresh process with its own empty data folder for every case.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/reset.h"

class SaveTest : public FreshProcessTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path dataDir;
    // "<data folder>/android/<name>"
    std::string SaveFile(const std::string& name) const;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset);
std::vector<uint8_t> Int32Bytes(std::initializer_list<int32_t> values);

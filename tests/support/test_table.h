#pragma once
// Hands a table a test built to the data manager, as if the table's resource
// `record`_txtpkg had been loaded.
#include <gtest/gtest.h>

#include <string>

#include "config/data_manager.h"
#include "config/thrift_serialize.h"

inline void LoadTestTable(const std::string& record, const TBase& table) {
    auto bytes = Communication::ThriftSerialize::Serialize(&table);
    ASSERT_TRUE(bytes.has_value()) << record;
    ASSERT_TRUE(DataManager::Instance().ParseLoadedTxt(record + "_txtpkg", &*bytes)) << record;
}

#pragma once
// A readable, stable name for a case of a parameterised test, from its
// description: the words run together, each capitalised, everything but
// ASCII letters and digits dropped ("open then load shows it" gives
// "OpenThenLoadShowsIt").
//
//   INSTANTIATE_TEST_SUITE_P(Steps, MyTest, ::testing::ValuesIn(kCases),
//                            [](const auto& info) { return CaseName(info.param.title); });
#include <string>
#include <string_view>

std::string CaseName(std::string_view text);

// The screens' tests open panels by name as the game does: the registry gets
// the game's own table before the first test runs.
#include <gtest/gtest.h>

#include "app/panel_table.h"

namespace {

class PanelTableEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { InstallPanelTable(); }
};

[[maybe_unused]] const ::testing::Environment* const kPanelTable =
    ::testing::AddGlobalTestEnvironment(new PanelTableEnvironment);

}  // namespace

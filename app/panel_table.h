#pragma once
// Hands the 49 panel logics, in their order, to the panel registry, and makes
// the screens' own layout components known to the bundle loader. The start of
// the game calls it; so do tests that open panels by name.
void InstallPanelTable();

#pragma once
// Lets panel bundles place the game's widget components: registers their
// type names and settable fields with the layout loader. Safe to call often.
void RegisterGameUIComponentTypes();

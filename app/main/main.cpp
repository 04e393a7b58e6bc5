#include "engine/runtime/runtime.h"

int main(int argc, char** argv) { return eng::RunMain(argc, argv); }

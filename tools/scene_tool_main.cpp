/*
 * Passes the arguments and console streams to RunSceneTool, whose result becomes the exit code.
 */
#include <iostream>

#include "tools/SceneTool.h"

int main(int argc, char** argv) { return tools::RunSceneTool(argc, argv, std::cout, std::cerr); }

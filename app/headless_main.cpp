/*
 * Passes the arguments and standard streams to app::RunHeadless; its result becomes the exit code.
 */
#include <iostream>

#include "app/Headless.h"

int main(int argc, char** argv) { return app::RunHeadless(argc, argv, std::cout, std::cerr); }

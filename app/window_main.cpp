/*
 * Passes the arguments and standard streams to app::RunWindow; its result becomes the exit code.
 */
#include <iostream>

#include "app/Window.h"

int main(int argc, char** argv) { return app::RunWindow(argc, argv, std::cout, std::cerr); }

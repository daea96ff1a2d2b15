/*
 * Starts the program by handing control straight to trelvik::run().
 */
#include "lib/run.hpp"

int main() { trelvik::run(); }

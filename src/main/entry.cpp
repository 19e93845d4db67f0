#include "main/main.h"

int main(int argc, char** argv) { return gorvath_kelvo::run_process(argc, argv); }

#include "main/main.h"

int main() { return gorvath_kelvo::run_process(); }

#include "app/StartUp.h"

int main(int argc, char* argv[]) { return kesta::RunKesta(argc, argv); }

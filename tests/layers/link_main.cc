// The program of the link check of the layers (CMakeLists.txt, note [layers]): it is linked with
// one module and the modules below it only, so every object of them is linked in and a symbol
// that one of them needs but only a higher module defines fails the link.
int main() { return 0; }

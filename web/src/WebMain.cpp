// The browser entry point (placeholder while the platform layer comes up).
#include <cstdio>
int main() { std::puts("emberline web"); return 0; }

#include <halvo/halvo.h>

int main() { return 0; }

// quib-control: runs a script against the program's control model, headless on a manual
// clock, and prints every control value set and every watched model change.
// Usage: quib-control [SCRIPT]   (standard input without one)
#include "ControlHarness.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::cerr << "usage: quib-control [SCRIPT]\n";
        return 2;
    }
    std::ifstream file;
    if (argc == 2) {
        file.open(argv[1]);
        if (!file) {
            std::cerr << "quib-control: cannot open " << argv[1] << "\n";
            return 2;
        }
    }
    ControlHarness harness(std::cout);
    return harness.run(argc == 2 ? static_cast<std::istream&>(file) : std::cin) ? 0 : 1;
}

#include "Platform/Foundation/Log.h"

int main(int argc, char** argv)
{
    platform::log("quib starting");
    return 0;
}

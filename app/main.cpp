#include "run.hpp"

int main(int argc, char** argv) { return logtable::run(argc, argv); }

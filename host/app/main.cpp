// The program entry: everything happens in run().
#include "app/run.hpp"

int main(int argc, char** argv) { return quill::run(argc, argv); }

// The lock application without its resources appended: for the tests of the "Rsc" file beside
// the program.
#include "app/latchet.h"
#include "simulator/application.h"

int main(int argc, char** argv) {
  return simulator::runApplication(argc, argv,
                                   {"latchet", "the Latchet lock application", &latchet::main});
}

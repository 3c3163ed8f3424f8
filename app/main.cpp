#include "app/run_morvane.h"
#include "driver/console.h"

int main(int argc, char** argv) {
  morvane::CConsole console;
  return morvane::RunMorvane(argc, argv, console);
}

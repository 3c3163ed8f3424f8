#include "driver/console.h"
#include "driver/driver.h"

int main(int argc, char** argv) {
  morvane::CConsole console;
  return morvane::RunMorvane(argc, argv, console);
}

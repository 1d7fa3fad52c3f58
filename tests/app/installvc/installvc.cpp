// A stand-in for the accelerator package's installer, for tests: it answers the switches
// "/c", "/s N", "/e N", "/d N" and "/u" with exit codes, from a state file named by the
// environment variable KESTREL_INSTALLVC_STATE (lines of "key value"):
//   check N          exit code of "/c" (default 0: the system meets the requirements)
//   on N             the accelerator is on for disk N (one line per disk)
//   delay S          seconds to wait before answering any switch
//   change-delay S   seconds to wait before answering "/e", "/d" and "/u" only
//   enable-answer N  exit code of "/e" (default 1); enable-takes 0 leaves the disk off
//   disable-answer N exit code of "/d" (default 1)
// It appends its command tail to the state file's name + ".log", and exits with 90 when
// its companion file (kestrel_x64.dll or kestrel_x86.dll) is not beside it.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

struct State {
  int check = 0, enableAnswer = 1, enableTakes = 1, disableAnswer = 1;
  double delay = 0, changeDelay = 0;
  std::set<int> on;
  bool uninstalled = false;
};

State Load(const std::string& path) {
  State state;
  std::ifstream file(path);
  std::string key;
  while (file >> key) {
    if (key == "check") file >> state.check;
    else if (key == "on") { int n; file >> n; state.on.insert(n); }
    else if (key == "delay") file >> state.delay;
    else if (key == "change-delay") file >> state.changeDelay;
    else if (key == "enable-answer") file >> state.enableAnswer;
    else if (key == "enable-takes") file >> state.enableTakes;
    else if (key == "disable-answer") file >> state.disableAnswer;
    else if (key == "uninstalled") file >> state.uninstalled;
    else std::getline(file, key);
  }
  return state;
}

void Save(const std::string& path, const State& state) {
  std::ofstream file(path, std::ios::trunc);
  file << "check " << state.check << "\n" << "delay " << state.delay << "\n"
       << "change-delay " << state.changeDelay << "\n"
       << "enable-answer " << state.enableAnswer << "\n" << "enable-takes " << state.enableTakes
       << "\n" << "disable-answer " << state.disableAnswer << "\n"
       << "uninstalled " << state.uninstalled << "\n";
  for (int n : state.on) file << "on " << n << "\n";
}

bool CompanionBesideMe() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  folder = folder.substr(0, folder.find_last_of('\\') + 1);
  for (const char* name : {"kestrel_x64.dll", "kestrel_x86.dll"})
    if (GetFileAttributesA((folder + name).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const char* statePath = std::getenv("KESTREL_INSTALLVC_STATE");
  const std::string path = statePath ? statePath : "";
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);
  if (!path.empty()) std::ofstream(path + ".log", std::ios::app) << tail << "\n";

  State state = path.empty() ? State() : Load(path);
  if (state.delay > 0) Sleep(static_cast<DWORD>(state.delay * 1000));
  if (!CompanionBesideMe()) return 90;

  const std::string command = argc > 1 ? argv[1] : "";
  const int disk = argc > 2 ? std::atoi(argv[2]) : -1;
  if (state.changeDelay > 0 && (command == "/e" || command == "/d" || command == "/u"))
    Sleep(static_cast<DWORD>(state.changeDelay * 1000));
  int code = 2;
  if (command == "/c") {
    code = state.check;
  } else if (command == "/s") {
    code = state.on.count(disk) ? 1 : 0;
  } else if (command == "/e") {
    if (state.enableTakes) state.on.insert(disk);
    code = state.enableAnswer;
  } else if (command == "/d") {
    if (state.disableAnswer == 1) state.on.erase(disk);
    code = state.disableAnswer;
  } else if (command == "/u") {
    state.on.clear();
    state.uninstalled = true;
    code = 0;
  }
  if (!path.empty()) Save(path, state);
  return code;
}

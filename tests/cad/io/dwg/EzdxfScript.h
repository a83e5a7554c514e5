#pragma once
// Runs a Python script with ezdxf (the system's python3) on a DXF twin and
// gives what it printed; false when the script or the interpreter failed.
#include <cstdio>
#include <string>

inline bool RunEzdxfScript(const std::string& Script, const std::string& Dxf, std::string& Out) {
  const std::string Command = "/usr/bin/python3 -c \"$(cat <<'PY'\n" + Script + "PY\n)\" '" + Dxf + "' 2>/dev/null";
  FILE* Pipe = ::popen(Command.c_str(), "r");
  if (!Pipe) return false;
  Out.clear();
  char Buffer[4096];
  for (size_t N; (N = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) Out.append(Buffer, N);
  return ::pclose(Pipe) == 0;
}

// Runs Body on the twin opened as d (exit 77 when ezdxf is not installed).
inline bool RunEzdxfTwinScript(const std::string& Body, const std::string& Dxf, std::string& Out) {
  const std::string Head =
      "import sys\n"
      "try:\n"
      "  import ezdxf\n"
      "except ImportError:\n"
      "  sys.exit(77)\n"
      "d = ezdxf.readfile(sys.argv[1])\n";
  return RunEzdxfScript(Head + Body, Dxf, Out);
}

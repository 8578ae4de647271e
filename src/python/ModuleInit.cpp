// The extension _zolta of the package zolta: the host first, then every
// part's bindings. zolta/__init__.py adds the edit operations as methods.

#include "python/Bindings.h"
#include "python/PythonHost.h"

#include "host/Version.h"

PYBIND11_MODULE(_zolta, m) {
  m.doc() = "The ZOLTA core: analysis of sounds into sinusoidal partials, editing and resynthesis.";
  InitialisePythonHost(m);
  m.attr("__version__") = ZoltaVersion();
  BindPartial(m);
  ZTPySetClass set = BindPartialSet(m);
  BindAnalysis(m);
  BindFundamental(m);
  BindFiles(m, set);
  BindEdit(m, set);
  BindSynthesis(m, set);
}

// tavo._tavo: the Python extension over the C++ interface (tavo/tavo.hpp). The package tavo
// (python/tavo/__init__.py) re-exports it and turns the compile's and the loader's results
// into exceptions; a parse's failure becomes a tavo.ParseError made here.
//
// Lifetimes. A Python Tree and every Node taken from it share one tavo::Tree (shared_ptr), so
// a Node stays valid after its Tree object is gone. Texts are copied by Table::parse, so the
// Python object of the text is free as soon as the parse returns.
//
// The GIL is released while a grammar compiles, a table loads and a text is parsed: these
// touch no Python object, so threads that share one table parse in parallel.
//
// Strings. A text given as str is parsed as its UTF-8 bytes; the names, texts and messages
// handed back are decoded from UTF-8 with "surrogateescape" (a byte that is not part of
// well-formed UTF-8 becomes U+DC00 + byte), the form `tavo --tree=json` writes, so that a
// node's text encodes back to its very bytes and a tree equals the JSON one.
#include <pybind11/pybind11.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "table/lr2.h"
#include "tavo/tavo.hpp"

namespace py = pybind11;

namespace {

using TreePtr = std::shared_ptr<const tavo::Tree>;

struct PyTable {
  tavo::Table table;
};

struct PyTree {
  TreePtr tree;
  tavo::Table table;  // for the descriptions in the error message
};

struct PyNode {
  TreePtr tree;
  tavo::Node node;
};

// Pre-order over a subtree, as a Python iterator.
struct PyPreorder {
  TreePtr tree;
  tavo::Preorder::iterator at;
  tavo::Preorder::iterator end;
};

py::str tavo_py_decode(std::string_view s) {
  PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()),
                                     "surrogateescape");
  if (o == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(o);
}

// The bytes of a text argument: a str as UTF-8 (lone surrogates U+DC80..U+DCFF as the bytes
// they stand for), bytes as they are, any other buffer copied (it may change while the GIL is
// released). `keep` holds the bytes object the view points into, else `copy` the bytes.
struct TextArg {
  py::object keep;
  std::string copy;
  std::string_view kept;
  std::string_view view() const { return keep ? kept : std::string_view(copy); }
};

TextArg tavo_py_text(py::handle h, const char* what) {
  TextArg a;
  if (PyUnicode_Check(h.ptr())) {
    Py_ssize_t n = 0;
    const char* s = PyUnicode_AsUTF8AndSize(h.ptr(), &n);
    if (s != nullptr) {
      a.keep = py::reinterpret_borrow<py::object>(h);
      a.kept = std::string_view(s, static_cast<size_t>(n));
      return a;
    }
    PyErr_Clear();
    PyObject* b = PyUnicode_AsEncodedString(h.ptr(), "utf-8", "surrogateescape");
    if (b == nullptr) throw py::error_already_set();
    a.keep = py::reinterpret_steal<py::object>(b);
  } else if (PyBytes_Check(h.ptr())) {
    a.keep = py::reinterpret_borrow<py::object>(h);
  } else if (PyObject_CheckBuffer(h.ptr())) {
    py::buffer_info info = py::reinterpret_borrow<py::buffer>(h).request();
    if (info.ndim != 1 || info.itemsize != 1 || info.strides[0] != 1) {
      throw py::type_error(std::string(what) + ": a buffer must be a contiguous run of bytes");
    }
    a.copy.assign(static_cast<const char*>(info.ptr), static_cast<size_t>(info.size));
    return a;
  } else {
    throw py::type_error(std::string(what) + " must be str or bytes, not " +
                         std::string(Py_TYPE(h.ptr())->tp_name));
  }
  a.kept = std::string_view(PyBytes_AS_STRING(a.keep.ptr()),
                            static_cast<size_t>(PyBytes_GET_SIZE(a.keep.ptr())));
  return a;
}

// The one-line message of a rejected text as `tavo --check` prints it after "TEXT:"
// ("LINE:COLUMN: error: expected A, B or C, found X").
std::string tavo_py_check_message(const tavo::ParseError& e) { return e.message(); }

// A tavo.ParseError (not raised) for the failed parse of `t`.
py::object tavo_py_error(const PyTree& t) {
  const tavo::ParseError& e = t.tree->error();
  py::list expected;
  for (std::string_view n : e.expected) expected.append(tavo_py_decode(n));
  py::object none = py::none();
  py::object cls = py::module_::import("tavo._errors").attr("ParseError");
  return cls(tavo_py_decode(tavo_py_check_message(e)), py::arg("line") = e.line,
             py::arg("column") = e.column, py::arg("offset") = e.offset,
             py::arg("expected") = expected,
             py::arg("characters") = py::bytes(e.characters.data(), e.characters.size()),
             py::arg("keyword") = e.keyword.empty() ? none : tavo_py_decode(e.keyword),
             py::arg("fault") = e.fault.empty() ? none : tavo_py_decode(e.fault));
}

PyTree tavo_py_parse(const PyTable& t, py::handle text) {
  TextArg a = tavo_py_text(text, "text");
  std::shared_ptr<tavo::Tree> tree;
  {
    py::gil_scoped_release unlocked;
    tree = std::make_shared<tavo::Tree>(t.table.parse(a.view()));
  }
  return PyTree{std::move(tree), t.table};
}

py::object tavo_py_node(const TreePtr& tree, tavo::Node n) {
  if (!n) return py::none();
  return py::cast(PyNode{tree, n});
}

// Pauses the cyclic garbage collector while a tree of dicts is built: every new container
// would count towards its thresholds, and each collection would walk the growing tree again.
// The dicts made form no cycles, so nothing waits for the collector meanwhile.
#if PY_VERSION_HEX >= 0x030A0000
struct GcPause {
  int was = PyGC_Disable();
  GcPause() = default;
  GcPause(const GcPause&) = delete;
  GcPause& operator=(const GcPause&) = delete;
  ~GcPause() {
    if (was) PyGC_Enable();
  }
};
#else
struct GcPause {};  // before Python 3.10 there is no C call for it: the dicts cost more
#endif

py::object tavo_py_steal(PyObject* o) {
  if (o == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(o);
}

void tavo_py_set(PyObject* d, PyObject* key, PyObject* value) {
  if (value == nullptr || PyDict_SetItem(d, key, value) != 0) {
    Py_XDECREF(value);
    throw py::error_already_set();
  }
  Py_DECREF(value);
}

// The tree below and with `top` in the shape of `tavo --tree=json`: a dict per node shown
// (an ignored node is left out with its subtree), without recursion. None when `top` itself
// is ignored. Built with the C API: it makes one dict and one list per node.
py::object tavo_py_to_dict(tavo::Node top) {
  if (!top || top.ignored()) return py::none();
  GcPause pause;
  const py::str k_name("name"), k_symbol("symbol"), k_line("line"), k_column("column"),
      k_text("text"), k_children("children");
  std::unordered_map<const char*, py::object> names;  // the table's interned names, decoded once
  auto name_of = [&names](std::string_view s) -> PyObject* {
    auto [it, fresh] = names.try_emplace(s.data());
    if (fresh) it->second = tavo_py_decode(s);
    return py::object(it->second).release().ptr();
  };
  // A new dict for `n`; `*children` receives its (borrowed) children list.
  auto make = [&](tavo::Node n, PyObject** children) {
    py::object d = tavo_py_steal(PyDict_New());
    tavo_py_set(d.ptr(), k_name.ptr(), name_of(n.name()));
    tavo_py_set(d.ptr(), k_symbol.ptr(), name_of(n.symbol()));
    tavo::Position at = n.position();
    tavo_py_set(d.ptr(), k_line.ptr(), PyLong_FromLongLong(at.line));
    tavo_py_set(d.ptr(), k_column.ptr(), PyLong_FromLongLong(at.column));
    if (n.is_string()) {
      std::string_view t = n.text();
      tavo_py_set(d.ptr(), k_text.ptr(),
                  PyUnicode_DecodeUTF8(t.data(), static_cast<Py_ssize_t>(t.size()),
                                       "surrogateescape"));
    }
    PyObject* c = PyList_New(0);
    if (c == nullptr) throw py::error_already_set();
    int rc = PyDict_SetItem(d.ptr(), k_children.ptr(), c);
    Py_DECREF(c);  // the dict holds it
    if (rc != 0) throw py::error_already_set();
    *children = c;
    return d;
  };
  struct Level {
    tavo::Children::iterator at, end;
    PyObject* children;  // borrowed: the dict of the level's node holds it
  };
  PyObject* first = nullptr;
  py::object root = make(top, &first);
  std::vector<Level> stack;
  stack.push_back({top.children().begin(), top.children().end(), first});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.at == level.end) {
      stack.pop_back();
      continue;
    }
    tavo::Node n = *level.at++;
    if (n.ignored()) continue;
    PyObject* children = nullptr;
    py::object d = make(n, &children);
    if (PyList_Append(level.children, d.ptr()) != 0) throw py::error_already_set();
    stack.push_back({n.children().begin(), n.children().end(), children});
  }
  return root;
}

py::object tavo_py_table_result(std::optional<tavo::Table>&& table) {
  if (!table) return py::none();
  return py::cast(PyTable{std::move(*table)});
}

// The compile's result for the package: (table or None, failure, error, messages), each
// message (number, line, text).
py::tuple tavo_py_compile(py::handle grammar, py::handle name) {
  TextArg g = tavo_py_text(grammar, "grammar");
  tavo::CompileOptions options;
  if (!name.is_none()) options.name = std::string(tavo_py_text(name, "name").view());
  tavo::Table::Result r;
  {
    py::gil_scoped_release unlocked;
    r = tavo::Table::compile(g.view(), options);
  }
  py::list messages;
  for (const tavo::Message& m : r.messages) {
    messages.append(py::make_tuple(m.number, m.line, tavo_py_decode(m.text)));
  }
  return py::make_tuple(tavo_py_table_result(std::move(r.table)), static_cast<int>(r.failure),
                        tavo_py_decode(r.error), messages);
}

py::tuple tavo_py_load(const py::bytes& path) {
  std::string p = path;
  tavo::Table::Result r;
  {
    py::gil_scoped_release unlocked;
    r = tavo::Table::load(p);
  }
  return py::make_tuple(tavo_py_table_result(std::move(r.table)), static_cast<int>(r.failure),
                        tavo_py_decode(r.error));
}

py::tuple tavo_py_from_image(py::handle image) {
  TextArg a = tavo_py_text(image, "image");
  tavo::Table::Result r;
  {
    py::gil_scoped_release unlocked;
    r = tavo::Table::from_image(a.view());
  }
  return py::make_tuple(tavo_py_table_result(std::move(r.table)), static_cast<int>(r.failure),
                        tavo_py_decode(r.error));
}

// For bench/python: the seconds of a parse of `text` in C++ alone, the tree released (the best
// of `repeat`), so the cost of the binding shows beside the engine's own.
double tavo_py_cpp_parse_seconds(const PyTable& t, py::handle text, int repeat) {
  TextArg a = tavo_py_text(text, "text");
  double best = 0;
  py::gil_scoped_release unlocked;
  for (int i = 0; i < repeat; ++i) {
    auto start = std::chrono::steady_clock::now();
    {
      tavo::Tree tree = t.table.parse(a.view());  // released in the time, as from Python
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (i == 0 || s < best) best = s;
  }
  return best;
}

}  // namespace

PYBIND11_MODULE(_tavo, m) {
  m.doc() = "TAVO's parse tables, parses and trees (the extension behind the package tavo)";
  m.attr("__version__") = TAVO_VERSION;

  py::class_<PyTable>(m, "Table")
      .def_property_readonly("name",
                             [](const PyTable& t) { return tavo_py_decode(t.table.name()); })
      .def_property_readonly("title",
                             [](const PyTable& t) { return tavo_py_decode(t.table.title()); })
      .def_property_readonly("symbols",
                             [](const PyTable& t) {
                               py::list out;
                               for (int32_t i = 0; i < t.table.symbols(); ++i) {
                                 out.append(tavo_py_decode(t.table.symbol(i)));
                               }
                               return out;
                             })
      .def_property_readonly("image",
                             [](const PyTable& t) {
                               std::string_view s = t.table.image();
                               return py::bytes(s.data(), s.size());
                             })
      .def("parse", &tavo_py_parse, py::arg("text"))
      .def(
          "check",
          [](const PyTable& t, py::handle text) {
            PyTree tree = tavo_py_parse(t, text);
            if (!tree.tree->ok()) {
              py::object e = tavo_py_error(tree);
              PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(e.ptr())), e.ptr());
              throw py::error_already_set();
            }
            return tree;
          },
          py::arg("text"))
      .def("__repr__",
           [](const PyTable& t) {
             return py::str("<tavo.Table {!r}>").format(tavo_py_decode(t.table.name()));
           })
      .def(py::pickle(
          [](const PyTable& t) {
            std::string_view s = t.table.image();
            return py::make_tuple(py::bytes(s.data(), s.size()));
          },
          [](const py::tuple& state) {
            if (state.size() != 1) throw py::value_error("a pickled tavo.Table holds one image");
            tavo::Table::Result r = tavo::Table::from_image(tavo_py_text(state[0], "image").view());
            if (!r) {
              py::object cls = py::module_::import("tavo._errors").attr("TableError");
              PyErr_SetObject(cls.ptr(), tavo_py_decode(r.error).ptr());
              throw py::error_already_set();
            }
            return PyTable{std::move(*r.table)};
          }));

  py::class_<PyTree>(m, "Tree")
      .def_property_readonly("ok", [](const PyTree& t) { return t.tree->ok(); })
      .def_property_readonly("root",
                             [](const PyTree& t) { return tavo_py_node(t.tree, t.tree->root()); })
      .def_property_readonly("error",
                             [](const PyTree& t) -> py::object {
                               if (t.tree->ok()) return py::none();
                               return tavo_py_error(t);
                             })
      .def_property_readonly("text",
                             [](const PyTree& t) {
                               std::string_view s = t.tree->text();
                               return py::bytes(s.data(), s.size());
                             })
      .def("to_dict", [](const PyTree& t) { return tavo_py_to_dict(t.tree->root()); })
      .def("__iter__",
           [](const PyTree& t) {
             tavo::Preorder all = t.tree->nodes();
             return PyPreorder{t.tree, all.begin(), all.end()};
           })
      .def("__repr__", [](const PyTree& t) {
        if (t.tree->ok()) return std::string("<tavo.Tree ok>");
        const tavo::ParseError& e = t.tree->error();
        return "<tavo.Tree error at " + std::to_string(e.line) + ":" + std::to_string(e.column) +
               ">";
      });

  py::class_<PyNode>(m, "Node")
      .def_property_readonly("name", [](const PyNode& n) { return tavo_py_decode(n.node.name()); })
      .def_property_readonly("symbol",
                             [](const PyNode& n) { return tavo_py_decode(n.node.symbol()); })
      .def_property_readonly("text", [](const PyNode& n) { return tavo_py_decode(n.node.text()); })
      .def_property_readonly("text_bytes",
                             [](const PyNode& n) {
                               std::string_view s = n.node.text();
                               return py::bytes(s.data(), s.size());
                             })
      .def_property_readonly("is_string", [](const PyNode& n) { return n.node.is_string(); })
      .def_property_readonly("ignored", [](const PyNode& n) { return n.node.ignored(); })
      .def_property_readonly("line", [](const PyNode& n) { return n.node.line(); })
      .def_property_readonly("column", [](const PyNode& n) { return n.node.column(); })
      .def_property_readonly("parent",
                             [](const PyNode& n) { return tavo_py_node(n.tree, n.node.parent()); })
      .def_property_readonly("children",
                             [](const PyNode& n) {
                               py::list out;
                               for (tavo::Node c : n.node.children()) {
                                 out.append(py::cast(PyNode{n.tree, c}));
                               }
                               return out;
                             })
      .def("to_dict", [](const PyNode& n) { return tavo_py_to_dict(n.node); })
      .def("__iter__",
           [](const PyNode& n) {
             tavo::Preorder sub = n.node.preorder();
             return PyPreorder{n.tree, sub.begin(), sub.end()};
           })
      .def("__eq__",
           [](const PyNode& a, py::handle b) {
             return py::isinstance<PyNode>(b) && a.node == b.cast<const PyNode&>().node;
           })
      .def("__hash__",
           [](const PyNode& n) { return std::hash<const void*>()(n.node.raw()); })
      .def("__repr__", [](const PyNode& n) {
        py::str s = n.node.is_string()
                        ? py::str("<tavo.Node {} {!r} {}:{}>")
                              .format(tavo_py_decode(n.node.name()), tavo_py_decode(n.node.text()),
                                      n.node.line(), n.node.column())
                        : py::str("<tavo.Node {} {}:{}>")
                              .format(tavo_py_decode(n.node.name()), n.node.line(),
                                      n.node.column());
        return s;
      });

  py::class_<PyPreorder>(m, "_Preorder")
      .def("__iter__", [](PyPreorder& p) -> PyPreorder& { return p; })
      .def("__next__", [](PyPreorder& p) {
        if (p.at == p.end) throw py::stop_iteration();
        tavo::Node n = *p.at;
        ++p.at;
        return PyNode{p.tree, n};
      });

  m.def("_compile", &tavo_py_compile, py::arg("grammar"), py::arg("name") = py::none());
  m.def("_load", &tavo_py_load, py::arg("path"));
  m.def("_from_image", &tavo_py_from_image, py::arg("image"));
  m.def("_cpp_parse_seconds", &tavo_py_cpp_parse_seconds, py::arg("table"), py::arg("text"),
        py::arg("repeat") = 1);
}

"""A check of an installed package without pytest (for an interpreter that has none): compile,
parse, error, walk and pickle. Prints the closing line of the checks; exit code 1 on a fault."""

import pickle
import sys
from pathlib import Path

import tavo

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"
checks = []


def check(what, ok):
    checks.append(ok)
    if not ok:
        print(f"FAILED: {what}")


table = tavo.compile((EXAMPLES / "SUMS.GR").read_text(), name="SUMS")
tree = table.parse((EXAMPLES / "NUMS.TXT").read_bytes())
check("parse", tree.ok and tree.root.name == "SUMS")
check("walk", [n.text for n in tree.root if n.is_string][:2] == ["12", "+"])
check("to_dict", tree.to_dict()["children"][0]["name"] == "SUM")
error = table.parse("12+;").error
check("error", (error.line, error.column, error.offset) == (1, 4, 3))
check("pickle", pickle.loads(pickle.dumps(table)).parse("1;").ok)
check("version", tavo.__version__.count(".") == 2)
print(f"tavo {tavo.__version__} on {sys.executable}")
print(f"{sum(checks)} passed, {len(checks) - sum(checks)} failed")
sys.exit(0 if all(checks) else 1)

#!/usr/bin/env python3
"""Generated languages for the compile benchmark, each written as a TAVO grammar G.GR and as the
same language for bison, g.y.

  compile_gen.py expr LEVELS OPS STMTS OUTDIR
      expressions with LEVELS precedence levels of OPS left-associative binary operators each,
      in STMTS statement kinds, each introduced by its own keyword;
  compile_gen.py clause STMTS CLAUSES OUTDIR
      STMTS statement kinds, each a keyword, a name and CLAUSES optional clauses of its own (a
      clause keyword and a comma list of names, numbers and parenthesised lists), then ';'.

Prints the rule counts. The same arguments give the same files."""
import itertools
import os
import sys


def keywords(n, first="k"):
    return [first + "".join(t) for t in itertools.product("abcdefghijklmnopqrstuvwxyz", repeat=3)][:n]


def expr(P, M, K, out):
    sym = "+-<>=!&|^~@#$?%"  # no '/' or '*' (comments), no digits, no letters
    ops = ["".join(t) for t in itertools.product(sym, repeat=3)][: P * M]
    kws = keywords(K)
    g = ["LR", "(NAME (G)", " TITLE ('generated expression language')", " RULES"]
    g.append(" (PROGRAM (STMT (REPEAT))")
    tr = 1
    for i in range(K):
        g.append(("  STMT      " if i == 0 else "            ") + f"'s{i}' (KW{i} E0 SEMI)"); tr += 1
    for lv in range(P):
        g.append(f"  E{lv} (E{lv+1} T{lv} (ZERO))"); tr += 1
        for j in range(M):
            g.append(("  T%d " % lv if j == 0 else "     ") + f"'o{lv}_{j}' (O{lv}_{j} E{lv+1})"); tr += 1
    g.append(f"  E{P} 'num' (NUMBER)"); g.append("     'group' (OPEN E0 CLOSE)"); tr += 2
    g.append("  NUMBER (DIGIT (REPEAT))"); g.append("  DIGIT ('0123456789' (CHOICE))"); tr += 2
    g.append("  OPEN ('(')"); g.append("  CLOSE (')')"); g.append("  SEMI (';')"); tr += 3
    for i, kw in enumerate(kws):
        g.append(f"  KW{i} ('{kw}')"); tr += 1
    for lv in range(P):
        for j in range(M):
            g.append(f"  O{lv}_{j} ('{ops[lv*M+j]}')"); tr += 1
    g.append(" )")
    g.append(" STRING (NUMBER)")
    g.append(")")
    y = ["%token NUMBER OPEN CLOSE SEMI"]
    y.append("%token " + " ".join(f"KW{i}" for i in range(K)))
    y.append("%token " + " ".join(f"O{lv}_{j}" for lv in range(P) for j in range(M)))
    y.append("%%")
    br = 2 + K
    y.append("program: stmt | program stmt;")
    y.append("stmt: " + " | ".join(f"KW{i} e0 SEMI" for i in range(K)) + ";")
    for lv in range(P):
        y.append(f"e{lv}: e{lv+1} | " + " | ".join(f"e{lv} O{lv}_{j} e{lv+1}" for j in range(M)) + ";")
        br += 1 + M
    y.append(f"e{P}: NUMBER | OPEN e0 CLOSE;"); br += 2
    y.append("%%")
    return g, y, tr, br


def clause(K, C, out):
    kws = keywords(K)
    cks = keywords(K * C, "c")
    g = ["LR", "(NAME (G)", " TITLE ('generated statement language')", " RULES"]
    g.append(" (PROGRAM (STMT (REPEAT))")
    tr = 1
    for i in range(K):
        cl = " ".join(f"C{i}_{j} (OPTIONAL)" for j in range(C))
        g.append(("  STMT      " if i == 0 else "            ") + f"'s{i}' (KW{i} NAME {cl} SEMI)")
        tr += 1
    for i in range(K):
        for j in range(C):
            g.append(f"  C{i}_{j} (CK{i}_{j} LIST)"); tr += 1
    g.append("  LIST (ITEM MORE (ZERO))"); tr += 1
    g.append("  MORE (COMMA ITEM)"); tr += 1
    g.append("  ITEM 'name' (NAME)"); g.append("       'num' (NUMBER)")
    g.append("       'group' (OPEN LIST CLOSE)"); tr += 3
    g.append("  NAME (UNDER DIGIT (REPEAT))"); tr += 1
    g.append("  NUMBER (DIGIT (REPEAT))"); g.append("  DIGIT ('0123456789' (CHOICE))"); tr += 2
    g.append("  UNDER ('_')"); g.append("  COMMA (',')"); tr += 2
    g.append("  OPEN ('(')"); g.append("  CLOSE (')')"); g.append("  SEMI (';')"); tr += 3
    for i, kw in enumerate(kws):
        g.append(f"  KW{i} ('{kw}')"); tr += 1
    for i in range(K):
        for j in range(C):
            g.append(f"  CK{i}_{j} ('{cks[i*C+j]}')"); tr += 1
    g.append(" )")
    g.append(" STRING (NAME NUMBER)")
    g.append(")")
    y = ["%token NAME NUMBER COMMA OPEN CLOSE SEMI"]
    y.append("%token " + " ".join(f"KW{i}" for i in range(K)))
    y.append("%token " + " ".join(f"CK{i}_{j}" for i in range(K) for j in range(C)))
    y.append("%%")
    y.append("program: stmt | program stmt;")
    y.append("stmt: " + " | ".join(f"KW{i} NAME " + " ".join(f"c{i}_{j}" for j in range(C)) + " SEMI"
                                   for i in range(K)) + ";")
    br = 2 + K
    for i in range(K):
        for j in range(C):
            y.append(f"c{i}_{j}: %empty | CK{i}_{j} list;"); br += 2
    y.append("list: item | list COMMA item;")
    y.append("item: NAME | NUMBER | OPEN list CLOSE;"); br += 5
    y.append("%%")
    return g, y, tr, br


def main():
    shape = sys.argv[1] if len(sys.argv) > 1 else ""
    if shape == "expr" and len(sys.argv) == 6:
        out = sys.argv[5]
        g, y, tr, br = expr(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), out)
    elif shape == "clause" and len(sys.argv) == 5:
        out = sys.argv[4]
        g, y, tr, br = clause(int(sys.argv[2]), int(sys.argv[3]), out)
    else:
        sys.exit(__doc__)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "G.GR"), "w") as f:
        f.write("\n".join(g) + "\n")
    with open(os.path.join(out, "g.y"), "w") as f:
        f.write("\n".join(y) + "\n")
    print(f"{shape} tavo_rules {tr} bison_rules {br}")


main()

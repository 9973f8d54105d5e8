#!/usr/bin/env python3
"""A model of KSP's numbers, written from the language's tables: literal typing, conversion,
unification, the arithmetic of each width and the comparisons. It prints random nested programs
with the result text the interpreter must give, one "program<TAB>expected" line each.

    KspModel.py SEED COUNT
"""
import random
import sys

INT, WORD, LONG, DWORD = 0, 1, 2, 3
M32 = 0xFFFFFFFF


class DivideByZero(Exception):
    pass


def s16(x):
    x &= 0xFFFF
    return x - 0x10000 if x & 0x8000 else x


def s32(x):
    x &= M32
    return x - 0x100000000 if x & 0x80000000 else x


def number(v):
    t, b = v
    return {INT: s16(b), WORD: b & 0xFFFF, LONG: s32(b), DWORD: b & M32}[t]


def literal(token):
    if token[0] == "'":
        c = ord(token[1])
        return (INT, c - 256 if c > 127 else c)
    if token[:2] in ("0x", "0X"):
        v = int(token[2:] or "0", 16) & M32
        return (WORD if v <= 0xFFFF else DWORD, v)
    neg = token[0] == "-"
    digits = ""
    for ch in token[1:] if neg else token:
        if not ch.isdigit():
            break
        digits += ch
    v = int(digits or "0")
    v = -v if neg else v
    v = max(-2**31, min(2**31 - 1, v)) & M32   # a 32-bit conversion, clamped
    if v <= 0xFFFF:
        return (INT if neg else WORD, v)
    return (LONG if neg else DWORD, v)


def convert(v, t):
    vt, b = v
    if vt == t:
        return v
    if t in (LONG, DWORD):
        if vt == INT:
            b = s16(b) & M32
        elif vt == WORD:
            b &= 0xFFFF
    return (t, b)


def unify(a, b):
    if a[0] == b[0]:
        return a, b
    if a[0] in (INT, WORD):
        if b[0] in (INT, WORD):
            return a, convert(b, a[0])
        return convert(a, b[0]), b
    return a, convert(b, a[0])


def trunc_div(x, y):
    q = abs(x) // abs(y)
    return q if (x < 0) == (y < 0) else -q


def arith(op, a, b):
    a, b = unify(a, b)
    t = a[0]
    x, y = number(a), number(b)
    if op in "/%" and y == 0:
        raise DivideByZero()
    r = {"+": lambda: x + y, "-": lambda: x - y, "*": lambda: x * y,
         "/": lambda: trunc_div(x, y), "%": lambda: x - trunc_div(x, y) * y}[op]()
    return (t, r & (0xFFFF if t in (INT, WORD) else M32))


def compare(op, a, b):
    a, b = unify(a, b)
    x, y = number(a), number(b)
    r = {"<": x < y, ">": x > y, "<=": x <= y, ">=": x >= y, "==": x == y, "!=": x != y,
         "&&": x != 0 and y != 0, "||": x != 0 or y != 0}[op]
    return (LONG, 1 if r else 0)


def text(v):
    return "%d " % number(v)


class Generator:
    def __init__(self, rng):
        self.rng = rng
        self.names = 0

    def literal(self):
        r = self.rng
        kind = r.randrange(8)
        if kind == 0:
            tok = str(r.randrange(0, 70000))
        elif kind == 1:
            tok = "-" + str(r.randrange(0, 70000))
        elif kind == 2:
            tok = str(r.randrange(0, 2**32 + 5))
        elif kind == 3:
            tok = "-" + str(r.randrange(0, 2**31 + 5))
        elif kind == 4:
            tok = "0x%X" % r.choice([r.randrange(0, 0x10000), r.randrange(0, 2**32)])
        elif kind == 5:
            tok = "'%s'" % r.choice("azAZ09xq")
        elif kind == 6:
            tok = str(r.choice([0, 1, 2, 32767, 32768, 65535, 65536, 2147483647, 2147483648]))
        else:
            tok = "-" + str(r.choice([0, 1, 32768, 32769, 65536, 2147483648]))
        return tok, literal(tok)

    def expr(self, depth):
        r = self.rng
        if depth == 0 or r.random() < 0.25:
            return self.literal()
        kind = r.randrange(10)
        if kind < 5:
            op = r.choice(["+", "-", "*", "/", "%"])
            (ta, a), (tb, b) = self.expr(depth - 1), self.expr(depth - 1)
            return "(%s %s %s)" % (op, ta, tb), ("arith", op, a, b)
        if kind < 8:
            op = r.choice(["<", ">", "<=", ">=", "==", "!=", "&&", "||"])
            (ta, a), (tb, b) = self.expr(depth - 1), self.expr(depth - 1)
            return "(%s %s %s)" % (op, ta, tb), ("cmp", op, a, b)
        if kind == 8:
            t = r.randrange(4)
            self.names += 1
            name = "v%d" % self.names
            te, e = self.expr(depth - 1)
            decl = ["int", "word", "long", "dword"][t]
            return "(%s %s %s)" % (decl, name, te), ("decl", t, e)
        (tc, c), (ta, a), (tb, b) = self.expr(depth - 1), self.expr(depth - 1), self.expr(depth - 1)
        return "(if %s %s %s)" % (tc, ta, tb), ("if", c, a, b)


def evaluate(node):
    if isinstance(node, tuple) and node and node[0] in ("arith", "cmp", "decl", "if"):
        kind = node[0]
        if kind == "arith":
            a = evaluate(node[2])
            b = evaluate(node[3])
            return arith(node[1], a, b)
        if kind == "cmp":
            a = evaluate(node[2])
            b = evaluate(node[3])
            return compare(node[1], a, b)
        if kind == "decl":
            return convert(evaluate(node[2]), node[1])
        c = convert(evaluate(node[1]), INT)
        return evaluate(node[2]) if (c[1] & 0xFFFF) else evaluate(node[3])
    return node


def main():
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rng = random.Random(seed)
    for _ in range(count):
        gen = Generator(rng)
        program, tree = gen.expr(rng.randrange(1, 6))
        try:
            expected = text(evaluate(tree))
        except DivideByZero:
            expected = "#ERROR#"
        print("%s\t%s" % (program, expected))


if __name__ == "__main__":
    main()

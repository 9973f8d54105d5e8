#!/usr/bin/env python3
"""Random expression trees against tools/panelexpr.

Builds trees of every operator over values that matter at the 32-bit edges, evaluates them with
rules of its own (32-bit two's complement, right grouping, x / 0 = x % 0 = 2147483647, shifts by
the low 5 bits, -2147483648 / -1 = -2147483648 with remainder 0), prints each as text with the
parentheses right grouping needs, adds texts with known errors, and compares the tool's answers.
"""
import argparse
import random
import subprocess
import sys

INT_MIN, INT_MAX = -2**31, 2**31 - 1
EDGES = [INT_MIN, -1, 0, 1, 31, 32, 33, INT_MAX]

# Precedence, lowest first, as the grammar has it.
BINARY = {
    '||': 1, '&&': 2, '|': 3, '^': 4, '&': 5, '==': 6, '!=': 6,
    '<': 7, '>': 7, '<=': 7, '>=': 7, '<<': 8, '>>': 8,
    '+': 9, '-': 9, '*': 10, '/': 10, '%': 10,
}
UNARY_LEVEL = 11
PRIMARY = 12
COND = 0


def wrap(v):
    v &= 0xFFFFFFFF
    return v - 2**32 if v >= 2**31 else v


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def binary(op, l, r):
    if op == '+': return wrap(l + r)
    if op == '-': return wrap(l - r)
    if op == '*': return wrap(l * r)
    if op in ('/', '%'):
        if r == 0: return INT_MAX
        if r == -1: return wrap(-l) if op == '/' else 0
        q = trunc_div(l, r)
        return wrap(q) if op == '/' else wrap(l - q * r)
    if op == '<<': return wrap(l << (r & 31))
    if op == '>>': return l >> (r & 31)
    if op == '<': return int(l < r)
    if op == '>': return int(l > r)
    if op == '<=': return int(l <= r)
    if op == '>=': return int(l >= r)
    if op == '==': return int(l == r)
    if op == '!=': return int(l != r)
    if op == '&': return wrap(l & r)
    if op == '^': return wrap(l ^ r)
    if op == '|': return wrap(l | r)
    if op == '&&': return int(l != 0 and r != 0)
    if op == '||': return int(l != 0 or r != 0)
    raise ValueError(op)


def unary(op, v):
    if op == '-': return wrap(-v)
    if op == '!': return int(v == 0)
    if op == '~': return wrap(~v)
    raise ValueError(op)


class Gen:
    def __init__(self, rng, variables):
        self.rng = rng
        self.variables = variables  # name -> value

    def value(self):
        return self.rng.choice(EDGES) if self.rng.random() < 0.6 else wrap(self.rng.randrange(-2**32, 2**32))

    def number_text(self, v):
        """A literal of v in one of the notations; negative values through unary operators."""
        if v == INT_MIN:
            return '~2147483647', UNARY_LEVEL
        if v < 0:
            return '-' + self.number_text(-v)[0], UNARY_LEVEL
        form = self.rng.randrange(6)
        if form == 1: return '$%X' % v, PRIMARY
        if form == 2: return '#%x' % v, PRIMARY
        if form == 3: return '0x%x' % v, PRIMARY
        if form == 4: return '0b' + bin(v)[2:], PRIMARY
        return str(v), PRIMARY

    def leaf(self):
        if self.variables and self.rng.random() < 0.4:
            name = self.rng.choice(sorted(self.variables))
            return name, self.variables[name], PRIMARY
        v = self.value()
        text, level = self.number_text(v)
        return text, v, level

    def tree(self, depth):
        """(text, value, precedence level of the text's top operator)."""
        if depth == 0 or self.rng.random() < 0.2:
            return self.leaf()
        kind = self.rng.random()
        if kind < 0.15:
            op = self.rng.choice(['-', '!', '~'])
            t, v, lv = self.tree(depth - 1)
            if lv < UNARY_LEVEL:
                t = '(' + t + ')'
            return op + t, unary(op, v), UNARY_LEVEL
        if kind < 0.25:
            c, cv, cl = self.tree(depth - 1)
            a, av, _ = self.tree(depth - 1)
            b, bv, _ = self.tree(depth - 1)
            if cl <= COND:
                c = '(' + c + ')'
            return '%s ? %s : %s' % (c, a, b), (av if cv != 0 else bv), COND
        op = self.rng.choice(sorted(BINARY))
        p = BINARY[op]
        l, lv, ll = self.tree(depth - 1)
        r, rv, rl = self.tree(depth - 1)
        # Levels group from the right: a left operand of the same level needs parentheses.
        if ll <= p:
            l = '(' + l + ')'
        if rl < p:
            r = '(' + r + ')'
        sep = self.rng.choice([' ', '', '  '])
        return l + sep + op + sep + r, binary(op, lv, rv), p


def broken(rng, text):
    """A text with a known error and its expected answer."""
    n = len(text)
    kind = rng.randrange(6)
    if kind == 0: return text + ' +', 'error 29216 %d %d' % (n + 2, n + 2)
    if kind == 1: return '(' + text, 'error 29219 %d %d' % (n + 1, n + 1)
    if kind == 2: return text + ' 7', 'error 29208 %d %d' % (n + 1, n + 2)
    if kind == 3: return text + ' <', 'error 29215 %d %d' % (n + 2, n + 2)
    if kind == 4: return text + ' ? 1', 'error 29210 %d %d' % (n + 4, n + 4)
    return text + ' ? 1 :', 'error 29212 %d %d' % (n + 6, n + 6)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--tool', required=True)
    ap.add_argument('--count', type=int, default=3000)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--compile', action='store_true')
    args = ap.parse_args()
    rng = random.Random(args.seed)

    variables = {'v%d' % i: (EDGES[i] if i < len(EDGES) else wrap(rng.randrange(-2**32, 2**32)))
                 for i in range(10)}
    gen = Gen(rng, variables)
    targets = {}
    lines, expected = [], []
    for i in range(args.count):
        text, value, _ = gen.tree(rng.randrange(1, 6))
        r = rng.random()
        if r < 0.15:
            lines.append(text)
            expected.append(None)  # replaced below
            t, e = broken(rng, text)
            lines[-1], expected[-1] = t, e
        elif r < 0.3:
            name = 't%d' % rng.randrange(5)
            targets[name] = value
            lines.append('%s = %s' % (name, text))
            expected.append('value %d' % value)
        elif r < 0.4 and targets:
            # Read what an earlier formula assigned.
            name = rng.choice(sorted(targets))
            op = rng.choice(['+', '^', '*'])
            lines.append('%s %s (%s)' % (name, op, text))
            expected.append('value %d' % binary(op, targets[name], value))
        else:
            lines.append(text)
            expected.append('value %d' % value)

    cmd = [args.tool]
    for name, v in sorted(variables.items()):
        cmd += ['--set', '%s=%d' % (name, v)]
    if args.compile:
        cmd.append('--compile')
    out = subprocess.run(cmd, input='\n'.join(lines) + '\n', capture_output=True, text=True)
    got = out.stdout.splitlines()
    if len(got) != len(lines):
        print('expected %d answers, got %d; stderr: %s' % (len(lines), len(got), out.stderr[-2000:]))
        return 1
    bad = 0
    compiled = 0
    for text, want, answer in zip(lines, expected, got):
        words = answer.split()
        if args.compile and words and words[-1] in ('compiled', 'interpreted'):
            compiled += words[-1] == 'compiled'
            answer = ' '.join(words[:-1])
        if answer != want:
            bad += 1
            if bad <= 10:
                print('text: %s\n  want: %s\n  got:  %s' % (text, want, answer))
    print('%d texts, %d wrong%s' % (len(lines), bad, ', %d ran compiled' % compiled if args.compile else ''))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())

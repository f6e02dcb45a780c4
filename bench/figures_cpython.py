# CPython's figure for the line-chart benchmark: a plain f-string rendition of a 2 x 41-point line
# chart with dots (paths, dots, grid and ticks), timed with timeit. Run: python3 bench/figures_cpython.py
import math
import timeit

xs = [20 + k * 0.5 for k in range(41)]
series = [[(x, x + 0.08 * x * x - 20) for x in xs], [(x, x) for x in xs]]


def render():
    out = []
    lo, hi = 15.0, 100.0
    px = lambda x: 96 + (x - 20) / 20 * 408
    py = lambda y: 278 - (y - lo) / (hi - lo) * 234
    for t in range(20, 41, 5):
        out.append(f'<line class="qorp-g" x1="{px(t):.1f}" y1="44" x2="{px(t):.1f}" y2="278"/>'
                   f'<text class="qorp-t" x="{px(t):.1f}" y="298" text-anchor="middle">{t:.4g}</text>')
    for t in range(20, 101, 20):
        out.append(f'<line class="qorp-g" x1="96" y1="{py(t):.1f}" x2="504" y2="{py(t):.1f}"/>'
                   f'<text class="qorp-t" x="90" y="{py(t) + 5:.1f}" text-anchor="end">{t:.4g}</text>')
    for k, s in enumerate(series):
        d = " ".join(f'{"M" if i == 0 else "L"}{px(x):.1f},{py(y):.1f}' for i, (x, y) in enumerate(s))
        out.append(f'<path class="qorp-c{k + 1}" d="{d}"/>')
        out.extend(f'<circle class="qorp-d" cx="{px(x):.1f}" cy="{py(y):.1f}" r="3"/>' for x, y in s)
    return "".join(out)


n = 2000
t = min(timeit.repeat(render, number=n, repeat=5)) / n
print(f"CPython f-string line chart, 2 x 41 points with dots: {t * 1e6:.1f} us")

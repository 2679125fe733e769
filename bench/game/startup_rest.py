#!/usr/bin/env python3
"""Start-up and rest of the real program under Xvfb, measured from outside.

For each run: a private X server (with openbox when installed), fresh user folders, the program started with SDL's
default renderer. It reports
  splash  the wall time from starting the program to the first splash pixels on the X screen (the root window
          polled through Xlib about every millisecond; the splash fades in from black, so its first frame is dark);
  menu    the process's CPU time (every thread, /proc/<pid>/stat) over --seconds at the still main menu, as a share
          of one core; the menu is checked still by two screenshots --still-gap apart;
  level   the same while the first survival cafe runs (clicked through the menu as a player would, then left
          alone: its guests come and go for far longer than the measurement).
  menu_rss_mb, rss_mb  the process's resident memory at the end of the menu's and of the level's measurement.
and the medians of the runs, with the machine's load (uptime) before and after.

  bench/game/startup_rest.py --program build/ilvane-cafe [--runs 5] [--seconds 10] [--display 66] [--no-level]
                             [--rate <Hz>] [--wakeups] [--minimised] [--cpus <list>]
"""

import argparse
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

WINDOW_TITLE = "Ilvane Cafe"


class ScreenPoller:
    """Reads single pixels of an X screen's root window."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.c_void_p
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XGetPixel.restype = ctypes.c_ulong
        self.x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.root = self.x11.XDefaultRootWindow(self.dpy)

    def pixel(self, x, y):
        ZPIXMAP = 2
        image = self.x11.XGetImage(self.dpy, self.root, x, y, 1, 1, 0xFFFFFFFF, ZPIXMAP)
        if not image:
            return (0, 0, 0)
        value = self.x11.XGetPixel(image, 0, 0)
        # The image is left to the process's end: one small block per poll.
        return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def is_splash(rgb):
    # The splash fades in from black over its warm gradient: its first frame is the first warm pixel at the left
    # edge of the window, half way down (the screen behind and the new window are black).
    r, g, b = rgb
    return r > 0 and r >= g >= b and r > b


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime of every thread


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout.strip()


def find_window(env, deadline):
    while time.monotonic() < deadline:
        found = xdotool(env, "search", "--onlyvisible", "--name", f"^{WINDOW_TITLE}$").split()
        if found:
            return found[0]
        time.sleep(0.1)
    return None


def click(env, window, x, y):
    # A player's click: the pointer comes to rest on the control before the button goes down and up.
    xdotool(env, "mousemove", "--window", window, str(x - 5), str(y - 5))
    time.sleep(0.4)
    xdotool(env, "mousemove", "--window", window, str(x), str(y))
    time.sleep(0.4)
    xdotool(env, "mousedown", "1")
    time.sleep(0.15)
    xdotool(env, "mouseup", "1")


def screen_differs(env, folder, gap):
    shots = [os.path.join(folder, f"still{i}.png") for i in range(2)]
    subprocess.run(["import", "-window", "root", shots[0]], env=env, check=True)
    time.sleep(gap)
    subprocess.run(["import", "-window", "root", shots[1]], env=env, check=True)
    result = subprocess.run(["compare", "-metric", "AE", *shots, "null:"], env=env, capture_output=True, text=True)
    return int(float(result.stderr.split()[0] or 0))


def core_share(pid, seconds):
    before = cpu_ticks(pid)
    start = time.monotonic()
    time.sleep(seconds)
    after = cpu_ticks(pid)
    return (after - before) / os.sysconf("SC_CLK_TCK") / (time.monotonic() - start)


def thread_counts(pid):
    """Nanoseconds on a processor and context switches, summed over the process's threads."""
    cpu_ns = switches = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                cpu_ns += int(stat.read().split()[0])
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches"):
                        switches += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return cpu_ns, switches


def rest(pid, seconds):
    """Share of a core (every thread's time on a processor, to the nanosecond) and wake-ups a second (each thread's
    voluntary context switches: one per sleep it woke from) over `seconds` of wall time."""
    cpu0, woke0 = thread_counts(pid)
    start = time.monotonic()
    time.sleep(seconds)
    cpu1, woke1 = thread_counts(pid)
    wall = time.monotonic() - start
    return (cpu1 - cpu0) / 1e9 / wall, (woke1 - woke0) / wall


def start_server(display, folder):
    log = open(os.path.join(folder, "xvfb.log"), "w")
    server = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                              stdout=log, stderr=log)
    env = dict(os.environ, DISPLAY=f":{display}")
    for _ in range(100):
        if subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True).returncode == 0:
            break
        time.sleep(0.1)
    else:
        server.kill()
        raise RuntimeError("the X server did not start")
    manager = None
    if shutil.which("openbox"):
        manager = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
    return server, manager, env


def one_run(args, env, folder):
    home = tempfile.mkdtemp(dir=folder)
    run_env = dict(env, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
                   XDG_RUNTIME_DIR=f"{home}/run", SDL_AUDIODRIVER="dummy")
    run_env.pop("SDL_VIDEODRIVER", None)
    for part in ("config", "data", "run"):
        os.makedirs(f"{home}/{part}", mode=0o700)
    poller = ScreenPoller(env["DISPLAY"])
    result = {}
    log = open(os.path.join(home, "program.log"), "w")
    start = time.monotonic()
    command = ["taskset", "-c", args.cpus, args.program] if args.cpus else [args.program]
    program = subprocess.Popen(command, env=run_env, stdout=log, stderr=log)
    try:
        deadline = start + 30
        while time.monotonic() < deadline and program.poll() is None:
            if is_splash(poller.pixel(260, 512)):
                result["splash"] = time.monotonic() - start
                break
            time.sleep(0.001)
        poller.close()
        if "splash" not in result or args.splash_only:
            return result
        window = find_window(run_env, time.monotonic() + 20)
        if not window:
            return result
        # A new player names herself; the main menu then stands still.
        time.sleep(args.settle)
        xdotool(run_env, "type", "--window", window, "--delay", "50", "Bench")
        xdotool(run_env, "key", "--window", window, "Return")
        time.sleep(args.settle)
        result["menu_changed_pixels"] = screen_differs(run_env, home, args.still_gap)
        result["menu"] = core_share(program.pid, args.seconds)
        result["menu_rss_mb"] = resident_mb(program.pid)
        if args.wakeups:
            result["menu_cpu"], result["menu_wakeups"] = rest(program.pid, args.seconds)
        if args.minimised:
            xdotool(run_env, "windowminimize", window)
            time.sleep(args.settle)
            result["minimised_cpu"], result["minimised_wakeups"] = rest(program.pid, args.seconds)
            return result
        if not args.no_level:
            # Survival in the first cafe: it runs until guests leave unhappy, far longer than the measurement.
            click(run_env, window, 581, 195)  # the menu's survival button
            time.sleep(args.settle)
            click(run_env, window, 581, 523)  # the survival page's play button
            time.sleep(args.settle + 2)  # the level loads
            click(run_env, window, 397, 479)  # the briefing's start button
            time.sleep(args.settle)
            if args.keep:
                subprocess.run(["import", "-window", "root", os.path.join(folder, f"level{len(os.listdir(folder))}.png")],
                               env=run_env)
            result["level"] = core_share(program.pid, args.seconds)
            if args.wakeups:
                result["level_cpu"], result["level_wakeups"] = rest(program.pid, args.seconds)
        result["rss_mb"] = resident_mb(program.pid)
        return result
    finally:
        program.kill()
        program.wait()
        shutil.rmtree(home, ignore_errors=True)


def resident_mb(pid):
    """The process's resident memory, MB."""
    return int(open(f"/proc/{pid}/statm").read().split()[1]) * os.sysconf("SC_PAGE_SIZE") / 2**20


def uptime():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--display", type=int, default=66)
    parser.add_argument("--settle", type=float, default=3.0, help="seconds for a screen to settle after a step")
    parser.add_argument("--still-gap", type=float, default=0.3)
    parser.add_argument("--splash-only", action="store_true")
    parser.add_argument("--no-level", action="store_true")
    parser.add_argument("--keep", help="folder for the level screenshots")
    parser.add_argument("--rate", type=int, help="the display's refresh rate the program reads (Hz), in place of "
                        "Xvfb's 60: rate_shim.c built and preloaded")
    parser.add_argument("--wakeups", action="store_true",
                        help="also measure menu_cpu / level_cpu (every thread's processor time to the nanosecond) and "
                        "menu_wakeups / level_wakeups (voluntary context switches a second, every thread)")
    parser.add_argument("--minimised", action="store_true",
                        help="after the menu, minimise the window and measure minimised_cpu and minimised_wakeups "
                        "(no level)")
    parser.add_argument("--cpus", help="run the program on these processors only (taskset -c)")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)

    folder = args.keep or tempfile.mkdtemp()
    os.makedirs(folder, exist_ok=True)
    print("load before:", uptime())
    server, manager, env = start_server(args.display, folder)
    if args.rate:
        shim = os.path.join(folder, "rate_shim.so")
        subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", shim,
                        os.path.join(os.path.dirname(os.path.abspath(__file__)), "rate_shim.c"), "-ldl"], check=True)
        env = dict(env, LD_PRELOAD=shim, ILVANE_BENCH_RATE=str(args.rate))
    runs = []
    try:
        for index in range(args.runs):
            result = one_run(args, env, folder)
            runs.append(result)
            print(f"run {index + 1}: " + ", ".join(
                f"{key} {value:.3f}" if isinstance(value, float) else f"{key} {value}" for key, value in result.items()),
                  flush=True)
    finally:
        if manager:
            manager.terminate()
            manager.wait()
        server.terminate()
        server.wait()
        if not args.keep:
            shutil.rmtree(folder, ignore_errors=True)
    print("load after:", uptime())
    for key, unit, scale in (("splash", "s", 1), ("menu", "% of a core", 100), ("level", "% of a core", 100),
                             ("menu_cpu", "% of a core", 100), ("menu_wakeups", "/s", 1),
                             ("minimised_cpu", "% of a core", 100), ("minimised_wakeups", "/s", 1),
                             ("level_cpu", "% of a core", 100), ("level_wakeups", "/s", 1),
                             ("menu_rss_mb", "MB", 1), ("rss_mb", "MB", 1)):
        values = [run[key] for run in runs if key in run]
        if values:
            print(f"median {key}: {statistics.median(values) * scale:.3f} {unit} "
                  f"(of {len(values)}: {', '.join(f'{v * scale:.3f}' for v in sorted(values))})")
    return 0 if all("splash" in run for run in runs) else 1


if __name__ == "__main__":
    sys.exit(main())

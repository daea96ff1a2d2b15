// What the desktop tests need besides WebDriver: the program's X windows and
// keys sent to them, and a display of its own with a window manager for
// window states that need one.
import { execFileSync, spawn } from "node:child_process";

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitUntil(fn, timeout = 10000, what = "condition") {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const v = await fn();
    if (v) return v;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

function x(args, env) {
  return execFileSync(args[0], args.slice(1), {
    env: env ?? process.env,
    encoding: "utf8",
    stdio: ["ignore", "pipe", "ignore"],
  });
}

/** X window ids whose name is exactly `name` (of process `pid` when given). */
export function windowsNamed(name, env, pid) {
  const only = pid ? ["--pid", String(pid)] : [];
  try {
    const ids = x(["xdotool", "search", ...only, "--name", `^${name}$`], env)
      .trim()
      .split("\n")
      .filter(Boolean);
    // The search ignores letter case; the names must match exactly.
    return ids.filter((id) => {
      try {
        return x(["xdotool", "getwindowname", id], env).replace(/\n$/, "") === name;
      } catch {
        return false;
      }
    });
  } catch {
    return [];
  }
}

/** Every X window of process `pid`. */
export function windowsOf(pid, env) {
  try {
    return x(["xdotool", "search", "--pid", String(pid), "--name", ""], env)
      .trim()
      .split("\n")
      .filter(Boolean);
  } catch {
    return [];
  }
}

export function isDialog(id, env) {
  try {
    return x(["xprop", "-id", id, "_NET_WM_WINDOW_TYPE"], env).includes("_NET_WM_WINDOW_TYPE_DIALOG");
  } catch {
    return false;
  }
}

/** The window's role ("main", "widget", "toast"), or "" when it has none. */
export function windowRole(id, env) {
  try {
    return x(["xprop", "-id", id, "WM_WINDOW_ROLE"], env).match(/"(.*)"/)?.[1] ?? "";
  } catch {
    return "";
  }
}

/** The id of the window `id` is a dialog of, as a decimal text, or null. */
export function transientFor(id, env) {
  try {
    const m = x(["xprop", "-id", id, "WM_TRANSIENT_FOR"], env).match(/window id # (0x[0-9a-f]+)/);
    return m ? String(parseInt(m[1], 16)) : null;
  } catch {
    return null;
  }
}

export function isViewable(id, env) {
  try {
    return x(["xwininfo", "-id", id], env).includes("Map State: IsViewable");
  } catch {
    return false;
  }
}

/** Waits for a viewable dialog window named `name` and answers its id. */
export function waitForDialog(name, env, pid, timeout = 10000) {
  return waitUntil(
    () => windowsNamed(name, env, pid).find((id) => isDialog(id, env) && isViewable(id, env)),
    timeout,
    `dialog "${name}"`,
  );
}

/** Focuses the window and sends keys ("ctrl+l", "Return") or text ({ type: "..." }). */
export async function send(id, steps, env) {
  x(["xdotool", "windowfocus", "--sync", id], env);
  await sleep(150);
  for (const step of steps) {
    if (typeof step === "string") x(["xdotool", "key", "--clearmodifiers", step], env);
    else x(["xdotool", "type", "--delay", "10", step.type], env);
    // The chooser completes typed names as they come; let it settle.
    await sleep(typeof step === "string" ? 150 : 500);
  }
}

/**
 * What GTK 3's file chooser logs when keys typed into it by xdotool reach a
 * child it has already unrealized (gtk_window_propagate_key_event): GTK's
 * own, seen in every test that types into the chooser, in any locale. The
 * tests that do so allow it (Program.start's allowWarnings) and no other.
 */
export const CHOOSER_TYPING_CRITICAL = /Gtk-CRITICAL \*\*: .*gtk_widget_event: assertion 'WIDGET_REALIZED_FOR_EVENT/;

/**
 * Picks `path` in an open GTK file chooser named `title` by typing it; with
 * `folder`, the folder dialog must have been opened in `path` itself.
 */
export async function pickInChooser(title, path, env, pid, { save = false, folder = false } = {}) {
  const id = await waitForDialog(title, env, pid);
  // The open dialog takes a typed path in its location field; the save
  // dialog's name field takes a whole path. On a busy machine the field's
  // completion can come in late and leave other text, so a dialog still
  // open after a while gets the path again.
  // A folder dialog completes a typed folder into its only subfolder; opened
  // in the folder (its default path), an empty location takes that folder.
  const steps = save
    ? ["ctrl+a", { type: path }, "Return"]
    : folder
      ? ["ctrl+l", "ctrl+a", "BackSpace", "Return"]
      : ["ctrl+l", "ctrl+a", { type: path }, "Return"];
  for (let attempt = 1; ; attempt++) {
    await send(id, steps, env);
    try {
      await waitUntil(() => !isViewable(id, env), 3000, `dialog "${title}" to close`);
      return id;
    } catch (e) {
      if (attempt === 3) throw e;
    }
  }
}

/**
 * A display of its own, so keys typed here reach only this test's windows;
 * with a window manager (`wm`) for maximising, minimising and fullscreen,
 * which need one. Answers { env, stop }.
 */
export async function ownDisplay(baseEnv, { wm = true } = {}) {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-ac"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const display = await new Promise((resolve, reject) => {
    let text = "";
    xvfb.stdio[3].on("data", (d) => {
      text += d;
      if (text.includes("\n")) resolve(`:${text.trim()}`);
    });
    xvfb.on("exit", () => reject(new Error("Xvfb ended")));
  });
  const env = { ...baseEnv, DISPLAY: display, GDK_BACKEND: "x11" };
  delete env.XAUTHORITY;
  // A manager that ends before it has taken the display is started again, and
  // what it said is kept for the error if it never comes up.
  let manager = null;
  let said = "";
  const startManager = () => {
    manager = spawn("openbox", ["--sm-disable"], { env, stdio: ["ignore", "ignore", "pipe"] });
    manager.stderr.on("data", (d) => (said = (said + d).slice(-2000)));
  };
  if (wm) {
    startManager();
    await waitUntil(
      () => {
        if (manager.exitCode !== null || manager.signalCode !== null) startManager();
        try {
          return x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env).includes("window id");
        } catch {
          return false;
        }
      },
      20000,
      "the window manager",
    ).catch((e) => {
      manager.kill();
      xvfb.kill();
      throw new Error(`${e.message} on ${display}: ${said.trim() || "it said nothing"}`);
    });
  }
  return {
    env,
    stop() {
      manager?.kill();
      xvfb.kill();
    },
  };
}

/** The geometry xwininfo reports for a window: { x, y, width, height } of its frame's content. */
export function geometry(id, env) {
  const info = x(["xwininfo", "-id", id], env);
  const n = (label) => Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  return { x: n("Absolute upper-left X"), y: n("Absolute upper-left Y"), width: n("Width"), height: n("Height") };
}

/**
 * What the X server shows of a window, as { width, height, data } with RGBA
 * bytes row after row (alpha always 255): the pixels on screen, not the page's.
 */
export function windowPixels(id, env) {
  const b = execFileSync("xwd", ["-silent", "-id", String(id)], { env, maxBuffer: 1 << 28 });
  const u = (offset) => b.readUInt32BE(offset);
  const [headerSize, width, height, lsbFirst, bitsPerPixel, bytesPerLine, colours] = [
    u(0),
    u(16),
    u(20),
    u(28) === 0,
    u(44),
    u(48),
    u(76),
  ];
  if (bitsPerPixel !== 32) throw new Error(`xwd gave ${bitsPerPixel} bits a pixel`);
  const start = headerSize + colours * 12;
  const data = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const at = start + y * bytesPerLine + x * 4;
      const v = lsbFirst ? b.readUInt32LE(at) : b.readUInt32BE(at);
      data.set([(v >> 16) & 255, (v >> 8) & 255, v & 255, 255], (y * width + x) * 4);
    }
  return { width, height, data };
}

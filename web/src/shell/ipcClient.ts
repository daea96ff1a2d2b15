// The page's end of the IPC path: the global through which a page calls the
// host and hears its events. The host injects it, built on its own (see
// ipcClientEntry.ts), at document start into the top frame of every page it
// serves, with the window's label and this start's invoke key; the key lives
// only in this closure, never in anything a page or a frame can read.
import type { InvokeOptions, ShellIpc } from "./core";

export interface IpcClientConfig {
  /** The window property the client is installed as. */
  global: string;
  /** The window property the web process extension leaves its pipe under. */
  pipeGlobal: string;
  label: string;
  key: string;
  /** Most characters of a text in one message. */
  piece: number;
  /** A text at least this long goes by the pipe, when there is one. */
  long: number;
}

/** What the web process extension offers the page, when it is loaded. */
export interface IpcPipe {
  send(message: Message, field: string, done: (answer: unknown, error?: string) => void): void;
  listen(receiver: (kind: string, id: number, value: unknown, event?: string) => void): void;
  release(): void;
}

export interface IpcMessageHandler {
  postMessage(message: Message): Promise<unknown>;
}

/** The part of the window the client reads and writes. */
export interface IpcWindow {
  webkit: { messageHandlers: { ipc: IpcMessageHandler } };
}

export interface InstalledIpc extends ShellIpc {
  dispatch(id: number, message: unknown): void;
  readonly longTexts: "extension" | "messages";
  releaseMemory(): void;
}

type Message = Record<string, unknown>;
type Text = string | string[];
type Path = (string | number)[];

// Checked once where they are used: not every engine the page runs in has them.
type WellFormed = string & { isWellFormed(): boolean; toWellFormed(): string };
const WELL_FORMED = typeof (String.prototype as Partial<WellFormed>).isWellFormed === "function";

// Newer engines read base64 straight into bytes.
type Base64Bytes = typeof Uint8Array & { fromBase64?: (text: string) => Uint8Array };

function base64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let i = 0; i < bytes.length; i += 0x8000) {
    // apply takes the typed array as it is, with no copy into an array.
    const codes = bytes.subarray(i, i + 0x8000) as unknown as number[];
    parts.push(String.fromCharCode.apply(null, codes));
  }
  return btoa(parts.join(""));
}

function unbase64(text: string): ArrayBuffer {
  const bytes = Uint8Array as Base64Bytes;
  if (typeof bytes.fromBase64 === "function") return bytes.fromBase64(text).buffer as ArrayBuffer;
  const s = atob(text);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out.buffer;
}

function has(o: object, name: string): boolean {
  return Object.prototype.hasOwnProperty.call(o, name);
}

// Pieces joined by +, then made flat (indexOf reads the whole text): the
// engine copies each piece in bulk, where join("") copied one-byte pieces
// into a two-byte text (any piece beyond Latin-1 makes it one) a character
// at a time, some twenty times slower for 10 MB.
export function joined(text: Text): string {
  if (typeof text === "string") return text;
  let whole = "";
  for (let i = 0; i < text.length; i++) whole += text[i];
  whole.indexOf("\0");
  return whole;
}

/** Pieces of at most `most` characters, a surrogate pair never split. */
export function cut(text: string, most: number): string[] {
  const pieces: string[] = [];
  let at = 0;
  while (text.length - at > most) {
    let end = at + most;
    const c = text.charCodeAt(end - 1);
    if (c >= 0xd800 && c < 0xdc00) end--;
    pieces.push(text.slice(at, end));
    at = end;
  }
  pieces.push(text.slice(at));
  return pieces;
}

// Only plain objects and arrays are looked into, down to DEEP levels and
// NODES values; what is not looked into goes inside the JSON.
const DEEP = 16;
const NODES = 10000;

function plain(v: object): boolean {
  if (Array.isArray(v)) return true;
  const proto: unknown = Object.getPrototypeOf(v);
  return (proto === Object.prototype || proto === null) && typeof (v as { toJSON?: unknown }).toJSON !== "function";
}

function field(value: unknown): PropertyDescriptor {
  return { value, enumerable: true, writable: true, configurable: true };
}

export interface Lifted {
  args: unknown;
  texts: string[][];
  at: Path[];
}

/**
 * Long texts inside the arguments go beside their JSON, by the pipe: the JSON
 * holds a null in each one's place and `at` names the places (keys and
 * indexes), so no 10 MB of escapes is written here or read there, and the host
 * can hand an emitted text on in the file it came in. Null when there is none.
 */
export function lift(args: unknown, long: number, piece: number): Lifted | null {
  const texts: string[][] = [];
  const at: Path[] = [];
  const path: Path = [];
  let budget = NODES;
  function walk(v: unknown, depth: number): unknown {
    if (typeof v === "string") {
      if (v.length < long) return v;
      // The engine's UTF-8 stops at a lone surrogate; JSON reads one as
      // U+FFFD, and so must this path.
      const s = v as WellFormed;
      texts.push(cut(s.isWellFormed() ? s : s.toWellFormed(), piece));
      at.push(path.slice());
      return null;
    }
    if (v === null || typeof v !== "object" || depth >= DEEP || --budget < 0 || !plain(v)) return v;
    const list = Array.isArray(v);
    const o = v as Record<string | number, unknown>;
    const keys = list ? null : Object.keys(v);
    const n = list ? (v as unknown[]).length : keys!.length;
    let copy: object | null = null;
    for (let i = 0; i < n; i++) {
      const k = list ? i : keys![i];
      const was = o[k];
      path.push(k);
      const now = walk(was, depth + 1);
      path.pop();
      if (now === was) continue;
      if (!copy) {
        // Defined, not assigned: a "__proto__" key stays a key.
        copy = list ? (v as unknown[]).slice() : {};
        if (!list) for (let j = 0; j < n; j++) Object.defineProperty(copy, keys![j], field(o[keys![j]]));
      }
      Object.defineProperty(copy, k, field(now));
    }
    return copy || v;
  }
  const out = walk(args, 0);
  return texts.length ? { args: out, texts, at } : null;
}

// What a waiting call keeps under its id, or the answer that came first.
type Ahead = ((value: unknown) => void) | { value: unknown };

/** Installs the client on `win` under `config.global`, once per document. */
export function installIpcClient(win: IpcWindow, config: IpcClientConfig): void {
  const slots = win as unknown as Record<string, unknown>;
  if (slots[config.global]) return;
  const KEY = config.key;
  // A long text goes in parts ahead of its call, each its own message: the
  // message path copies one long string several times, pieces far faster.
  const PIECE = config.piece;
  const LONG = config.long;
  const handlers = new Map<number, (message: unknown) => void>();
  let next = 1;
  let uploads = 0;
  const post = (message: Message) => win.webkit.messageHandlers.ipc.postMessage(message);
  const ignore = () => undefined;

  // The web process extension's path for long texts, when it is loaded:
  // taken from the global before any of the page's own scripts run.
  const pipe = (slots[config.pipeGlobal] as IpcPipe | undefined) || null;
  if (pipe) delete slots[config.pipeGlobal];
  // Long answers the host sent ahead by the pipe, by id, or the calls
  // waiting for them (whichever comes first).
  const ahead = new Map<number, Ahead>();

  function deliver(id: number, message: unknown): void {
    const fn = handlers.get(id);
    if (fn) fn(message);
  }
  if (pipe)
    pipe.listen((kind, id, value, event) => {
      if (kind === "event") return deliver(id, JSON.parse(joined(value as Text)));
      if (kind === "text-event") return deliver(id, { event, payload: joined(value as Text) });
      const waiting = ahead.get(id);
      if (typeof waiting === "function") {
        ahead.delete(id);
        waiting(value);
      } else ahead.set(id, { value });
    });

  function aheadAnswer(id: number): Promise<unknown> {
    // The host sends each answer just before its reply, in order: one kept
    // under a smaller id belonged to a document before this one.
    ahead.forEach((v, k) => {
      if (k < id && typeof v !== "function") ahead.delete(k);
    });
    const got = ahead.get(id);
    if (got) {
      ahead.delete(id);
      return Promise.resolve(typeof got === "function" ? undefined : got.value);
    }
    return new Promise((resolve) => ahead.set(id, resolve));
  }

  function send(m: Message, name: string, text: string): Promise<unknown> {
    if (pipe && (text.length >= LONG || m.texts)) {
      // Pieces here too: the extension converts one long text at once
      // several times slower than the same text a piece at a time.
      m[name] = cut(text, PIECE);
      return new Promise((resolve, reject) => {
        pipe.send(m, name, (answer, error) => {
          if (answer === null) reject(error);
          else resolve(answer);
        });
      });
    }
    if (pipe) m.pipe = true;
    if (text.length > PIECE) {
      const id = ++uploads;
      const pieces = cut(text, PIECE);
      for (let i = 0; i < pieces.length - 1; i++) post({ key: KEY, part: id, text: pieces[i] }).then(ignore, ignore);
      text = pieces[pieces.length - 1];
      m.parts = id;
    }
    m[name] = text;
    return post(m);
  }

  function call(cmd: string, args: unknown, headers: Record<string, string>): Promise<unknown> {
    const m: Message = { cmd: String(cmd), key: KEY, headers };
    if (args instanceof ArrayBuffer) return send(m, "bytes", base64(new Uint8Array(args)));
    if (ArrayBuffer.isView(args))
      return send(m, "bytes", base64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength)));
    if (args === undefined) args = {};
    const lifted = pipe && WELL_FORMED ? lift(args, LONG, PIECE) : null;
    if (lifted) {
      m.texts = lifted.texts;
      m.at = JSON.stringify(lifted.at);
      args = lifted.args;
    }
    return send(m, "args", JSON.stringify(args));
  }

  function outcome(r: object): unknown {
    if (has(r, "err")) throw (r as { err: unknown }).err;
    return (r as { ok?: unknown }).ok;
  }

  // Bytes, and a long text, come as an object of their own, the rest as
  // JSON text; a long one of either as a list of pieces, or (by the pipe)
  // named by the answer and sent ahead of it, long JSON already read.
  function answered(answer: unknown): unknown {
    if (typeof answer === "object" && !Array.isArray(answer)) {
      const a = answer as { pipe?: number; parsed?: object; bytes?: ArrayBuffer | Text; text?: Text };
      if (has(a, "pipe")) return aheadAnswer(a.pipe!).then(answered);
      if (has(a, "parsed")) return outcome(a.parsed!);
      if (has(a, "bytes")) return a.bytes instanceof ArrayBuffer ? a.bytes : unbase64(joined(a.bytes!));
      return joined(a.text!);
    }
    return outcome(JSON.parse(joined(answer as Text)));
  }

  const ipc: InstalledIpc = {
    label: config.label,
    invoke(cmd: string, args?: unknown, options?: InvokeOptions) {
      const headers = (options && options.headers) || {};
      return call(cmd, args, headers).then(answered);
    },
    register(fn) {
      const id = next++;
      handlers.set(id, fn);
      return id;
    },
    unregister(id) {
      handlers.delete(id);
    },
    dispatch: deliver,
    longTexts: pipe ? "extension" : "messages",
    // The page has left a screen or been hidden: the web process gives back what it no longer holds.
    releaseMemory() {
      if (pipe) pipe.release();
    },
  };
  Object.defineProperty(win, config.global, { value: Object.freeze(ipc), configurable: false, writable: false });
}

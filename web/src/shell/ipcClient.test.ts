import { describe, expect, it } from "vitest";
import {
  cut,
  installIpcClient,
  joined,
  type InstalledIpc,
  type IpcClientConfig,
  type IpcPipe,
  type IpcWindow,
} from "./ipcClient";

type Message = Record<string, unknown>;
type Receiver = Parameters<IpcPipe["listen"]>[0];
type Done = Parameters<IpcPipe["send"]>[2];

const KEY = "key-3f9a";
// Small sizes, so a few characters show what megabytes do on the real path.
const CONFIG: IpcClientConfig = {
  global: "__IPC__",
  pipeGlobal: "__IPC__PIPE__",
  label: "main",
  key: KEY,
  piece: 8,
  long: 16,
};

class FakePipe implements IpcPipe {
  sent: { message: Message; field: string; done: Done }[] = [];
  receiver: Receiver | null = null;
  released = 0;
  send(message: Message, field: string, done: Done) {
    this.sent.push({ message, field, done });
  }
  listen(receiver: Receiver) {
    this.receiver = receiver;
  }
  release() {
    this.released++;
  }
}

interface Setup {
  answer?: (m: Message) => unknown;
  pipe?: FakePipe;
  config?: Partial<IpcClientConfig>;
}

function setup({ answer = () => '{"ok":null}', pipe, config }: Setup = {}) {
  const posted: Message[] = [];
  const win: IpcWindow & Record<string, unknown> = {
    webkit: {
      messageHandlers: {
        ipc: {
          postMessage: (m: Message) => {
            posted.push(m);
            try {
              return Promise.resolve(m.part ? null : answer(m));
            } catch (e) {
              return Promise.reject(e);
            }
          },
        },
      },
    },
  };
  if (pipe) win[CONFIG.pipeGlobal] = pipe;
  installIpcClient(win, { ...CONFIG, ...config });
  return { win, posted, ipc: win[CONFIG.global] as InstalledIpc };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const bytesOf = (buffer: unknown) => Array.from(new Uint8Array(buffer as ArrayBuffer));
const base64Of = (bytes: number[]) => Buffer.from(bytes).toString("base64");

describe("calls by messages", () => {
  it("sends the command, this start's key, the headers and the JSON, and answers the host's value", async () => {
    const { ipc, posted } = setup({ answer: () => '{"ok":{"hi":"ann"}}', config: { piece: 64 } });
    await expect(ipc.invoke("greet", { name: "ann" }, { headers: { path: "a%20b" } })).resolves.toEqual({ hi: "ann" });
    await ipc.invoke("launched_hidden");
    expect(posted).toEqual([
      { cmd: "greet", key: KEY, headers: { path: "a%20b" }, args: '{"name":"ann"}' },
      { cmd: "launched_hidden", key: KEY, headers: {}, args: "{}" },
    ]);
  });

  it.each([
    ["the host's error value", () => '{"err":"Command nope not found"}', "Command nope not found"],
    ["an error in pieces", () => ['{"err":"too', ' long"}'], "too long"],
    [
      "a refused message",
      () => {
        throw "invalid IPC message";
      },
      "invalid IPC message",
    ],
  ])("rejects with %s", async (_, answer, error) => {
    const { ipc } = setup({ answer });
    await expect(ipc.invoke("nope")).rejects.toBe(error);
  });

  it("sends long arguments ahead in parts of the call's own id, a surrogate pair never split", async () => {
    const { ipc, posted } = setup();
    const args = { t: "a😀bcdefg😀hij" };
    const json = JSON.stringify(args);
    await ipc.invoke("store", args);
    await ipc.invoke("store", { t: "0123456789" });
    const [call, next] = posted.filter((m) => m.cmd);
    const parts = posted.filter((m) => m.part === 1);
    expect(call.parts).toBe(1);
    expect(next.parts).toBe(2);
    expect(parts.every((m) => m.key === KEY)).toBe(true);
    const pieces = [...parts.map((m) => m.text as string), call.args as string];
    expect(pieces.join("")).toBe(json);
    for (const piece of pieces) {
      expect(piece.length).toBeLessThanOrEqual(CONFIG.piece);
      const last = piece.charCodeAt(piece.length - 1);
      expect(last >= 0xd800 && last < 0xdc00).toBe(false);
    }
  });

  it("sends a text of one part's length whole", async () => {
    const { ipc, posted } = setup();
    await ipc.invoke("store", "123456");
    expect(posted).toEqual([{ cmd: "store", key: KEY, headers: {}, args: '"123456"' }]);
  });

  it("sends bytes as base64 of exactly the view, a buffer as a whole", async () => {
    const { ipc, posted } = setup({ config: { piece: 1 << 20 } });
    const whole = new Uint8Array(100_000).map((_, i) => (i * 7) % 256);
    await ipc.invoke("write", new Uint8Array(whole.buffer, 5, 3));
    await ipc.invoke("write", whole.buffer);
    expect(posted[0]).toEqual({ cmd: "write", key: KEY, headers: {}, bytes: base64Of([35, 42, 49]) });
    expect(posted[1].bytes).toBe(Buffer.from(whole).toString("base64"));
  });

  it.each([
    ["JSON in pieces", ['{"ok":{"n":', "1}}"], { n: 1 }],
    ["a text", { text: "plain" }, "plain"],
    ["a text in pieces", { text: ["ab", "cd", "é"] }, "abcdé"],
    ["an answer already read", { parsed: { ok: [1, 2] } }, [1, 2]],
  ])("reads an answer as %s", async (_, answer, value) => {
    const { ipc } = setup({ answer: () => answer });
    await expect(ipc.invoke("read")).resolves.toEqual(value);
  });

  it("reads bytes as base64 in pieces, or as they came", async () => {
    const buffer = new Uint8Array([9, 8, 7]).buffer;
    const encoded = base64Of([0, 255, 128, 1, 2]);
    const { ipc } = setup({
      answer: (m) => (m.cmd === "pieces" ? { bytes: [encoded.slice(0, 4), encoded.slice(4)] } : { bytes: buffer }),
    });
    expect(bytesOf(await ipc.invoke("pieces"))).toEqual([0, 255, 128, 1, 2]);
    expect(await ipc.invoke("buffer")).toBe(buffer);
  });
});

describe("the global", () => {
  it("is frozen, kept on a second install, holds no key, and delivers events by handler id", () => {
    const { win, ipc, posted } = setup();
    installIpcClient(win, { ...CONFIG, key: "another", label: "widget" });
    expect(win[CONFIG.global]).toBe(ipc);
    expect(ipc.label).toBe("main");
    expect(Object.isFrozen(ipc)).toBe(true);
    expect(() => ((win as Record<string, unknown>)[CONFIG.global] = {})).toThrow(TypeError);
    void ipc.invoke("x");
    expect(posted[0].key).toBe(KEY);

    const heard: unknown[] = [];
    const a = ipc.register((m) => heard.push(["a", m]));
    const b = ipc.register((m) => heard.push(["b", m]));
    expect([a, b]).toEqual([1, 2]);
    ipc.dispatch(b, { event: "e", payload: 1 });
    ipc.unregister(b);
    ipc.dispatch(b, "gone");
    ipc.dispatch(99, "nobody");
    expect(heard).toEqual([["b", { event: "e", payload: 1 }]]);
    expect(ipc.longTexts).toBe("messages");
    ipc.releaseMemory();
  });
});

describe("calls by the web process extension", () => {
  it("takes the pipe away from the global, and short calls still go by message", async () => {
    const pipe = new FakePipe();
    const { win, ipc, posted } = setup({ pipe });
    expect(CONFIG.pipeGlobal in win).toBe(false);
    expect(ipc.longTexts).toBe("extension");
    await ipc.invoke("short", { a: 1 });
    expect(posted).toEqual([{ cmd: "short", key: KEY, headers: {}, args: '{"a":1}', pipe: true }]);
    ipc.releaseMemory();
    expect(pipe.released).toBe(1);
  });

  it("lifts long texts out of the JSON, naming their places, and leaves the arguments as they were", () => {
    const pipe = new FakePipe();
    const { ipc } = setup({ pipe });
    const long = "L".repeat(20);
    const args = JSON.parse(
      `{"__proto__": {"x": 1}, "a": "${long}", "list": [1, "${"y".repeat(16)}"], "short": "s"}`,
    ) as object;
    const before = JSON.stringify(args);
    void ipc.invoke("save", args);
    const [{ message, field }] = pipe.sent;
    expect(field).toBe("args");
    expect(message.texts).toEqual([cut(long, 8), ["yyyyyyyy", "yyyyyyyy"]]);
    expect(message.at).toBe('[["a"],["list",1]]');
    expect(joined(message.args as string[])).toBe('{"__proto__":{"x":1},"a":null,"list":[1,null],"short":"s"}');
    expect(JSON.stringify(args)).toBe(before);
  });

  it.each([
    [
      "a lone surrogate as U+FFFD",
      { t: "\ud800" + "x".repeat(20) },
      [["\ufffd" + "x".repeat(7), "x".repeat(8), "xxxxx"]],
    ],
    ["nothing inside a dated value", { when: { toJSON: () => "2026-01-01", t: "x".repeat(20) } }, undefined],
    [
      "nothing below the depth looked into",
      { t: JSON.parse("[".repeat(16) + `"${"x".repeat(20)}"` + "]".repeat(16)) },
      undefined,
    ],
  ])("lifts %s", (_, args, texts) => {
    const pipe = new FakePipe();
    const { ipc } = setup({ pipe });
    void ipc.invoke("save", args);
    // Whatever stays in the JSON makes it long enough for the pipe too.
    expect(pipe.sent[0].message.texts).toEqual(texts);
  });

  it("answers by the pipe's reply, or rejects with its error", async () => {
    const pipe = new FakePipe();
    const { ipc } = setup({ pipe });
    const ok = ipc.invoke("save", { t: "x".repeat(20) });
    const failed = ipc.invoke("save", { t: "x".repeat(20) });
    pipe.sent[0].done('{"ok":"saved"}');
    pipe.sent[1].done(null, "the long-text path is not open to this document");
    await expect(ok).resolves.toBe("saved");
    await expect(failed).rejects.toBe("the long-text path is not open to this document");
  });

  it("takes a long answer sent ahead by id, whichever of it and the reply comes first", async () => {
    const pipe = new FakePipe();
    let id = 0;
    const { ipc } = setup({ pipe, answer: () => ({ pipe: ++id }) });
    pipe.receiver!("answer", 1, { parsed: { ok: "first ahead" } });
    await expect(ipc.invoke("read")).resolves.toBe("first ahead");
    const late = ipc.invoke("read");
    await flush();
    pipe.receiver!("answer", 2, ['{"ok":"re', 'ply first"}']);
    await expect(late).resolves.toBe("reply first");
  });

  it("drops an answer kept for an earlier document", async () => {
    const pipe = new FakePipe();
    const ids = [4, 3];
    const { ipc } = setup({ pipe, answer: () => ({ pipe: ids.shift() }) });
    pipe.receiver!("answer", 3, '{"ok":"stale"}');
    pipe.receiver!("answer", 4, '{"ok":"fresh"}');
    await expect(ipc.invoke("read")).resolves.toBe("fresh");
    let settled = false;
    void ipc.invoke("read").then(() => (settled = true));
    await flush();
    expect(settled).toBe(false);
  });

  it("delivers events and text events from the pipe to their handlers", () => {
    const pipe = new FakePipe();
    const { ipc } = setup({ pipe });
    const heard: unknown[] = [];
    const id = ipc.register((m) => heard.push(m));
    pipe.receiver!("event", id, ['{"event":"e","pay', 'load":[1]}']);
    pipe.receiver!("text-event", id, ["long ", "text"], "data-changed");
    expect(heard).toEqual([
      { event: "e", payload: [1] },
      { event: "data-changed", payload: "long text" },
    ]);
  });
});

// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  configureNotifications,
  notify,
  notifyEvent,
  notifyUpdate,
  onNotificationAction,
  showOwnToast,
  type NotificationPrefs,
} from "./notifications";
import { flush, installFakeIpc, removeFakeIpc, type FakeIpc } from "./testShell";

const labels = { done: "Пройдено", snooze: "Через 5 минут", undo: "Отменить", marked: "Отмечено пройденным" };
const extras = {
  color: "#a5e8f5",
  icon: "📚",
  details: ["Учёба · 10:00–11:00", "Ауд. 5"],
  toastBody: "Через 10 минут, в 10:00",
  toastLabels: { done: "Пройдено", snooze: "Через 5 мин" },
};

function prefs(p: Partial<NotificationPrefs> = {}): void {
  configureNotifications(() => ({ style: "trelvik", theme: "light", seconds: 10, ...p }));
}

/** A host whose listed commands fail; the permission answer is the given one. */
function host(failing: string[] = [], permission: "granted" | "denied" = "granted"): FakeIpc {
  return installFakeIpc((cmd) => {
    if (failing.includes(cmd)) return Promise.reject(`${cmd} failed`);
    if (cmd === "plugin:notification|is_permission_granted") return permission === "granted";
    if (cmd === "plugin:notification|request_permission") return permission;
    return null;
  });
}

const sent = (ipc: FakeIpc) => ipc.commands().filter((c) => !c.includes("permission"));
const argsOf = (ipc: FakeIpc, cmd: string) => ipc.calls.find((c) => c.cmd === cmd)?.args as Record<string, unknown>;

afterEach(() => {
  removeFakeIpc();
  vi.restoreAllMocks();
});

describe("the own toast", () => {
  it("stamps a fresh id, the theme and the life over what the caller passed", async () => {
    const ipc = host();
    prefs({ seconds: 0 });
    expect(await showOwnToast({ title: "t", body: "b", id: "mine", theme: "dark", ttl: 5 })).toBe(true);
    expect(await showOwnToast({ title: "t", body: "b" })).toBe(true);
    const [a, b] = ipc.calls.map((c) => (c.args as { toast: Record<string, unknown> }).toast);
    expect(a).toMatchObject({ title: "t", body: "b", theme: "light", ttl: 0 });
    expect(a.id).toMatch(/^[0-9a-f-]{36}$/);
    expect(a.id).not.toBe("mine");
    expect(b.id).not.toBe(a.id);
  });

  it("answers false when the host refuses it", async () => {
    host(["show_toast"]);
    prefs();
    expect(await showOwnToast({ title: "t", body: "b" })).toBe(false);
  });
});

describe("reminders go down the delivery order", () => {
  const cases: { name: string; style: string; failing: string[]; expected: string[] }[] = [
    { name: "own toast", style: "trelvik", failing: [], expected: ["show_toast"] },
    {
      name: "toast refused → buttons",
      style: "trelvik",
      failing: ["show_toast"],
      expected: ["show_toast", "notify_actions"],
    },
    {
      name: "no buttons → plain",
      style: "trelvik",
      failing: ["show_toast", "notify_actions"],
      expected: ["show_toast", "notify_actions", "plugin:notification|notify"],
    },
    { name: "system style starts at the buttons", style: "system", failing: [], expected: ["notify_actions"] },
    {
      name: "system style, no buttons",
      style: "system",
      failing: ["notify_actions"],
      expected: ["notify_actions", "plugin:notification|notify"],
    },
  ];
  it.each(cases)("$name", async ({ style, failing, expected }) => {
    const ipc = host(failing);
    prefs({ style });
    await notifyEvent("Лекция", "Через 10 минут, в 10:00, Ауд. 5", "e1", "2026-03-02", labels, extras);
    expect(sent(ipc)).toEqual(expected);
  });

  it("gives the toast its short body and labels, and the notification the long ones", async () => {
    const ipc = host(["show_toast"]);
    prefs();
    await notifyEvent("Лекция", "Через 10 минут, в 10:00, Ауд. 5", "e1", "2026-03-02", labels, extras);
    expect(argsOf(ipc, "show_toast").toast).toMatchObject({
      title: "Лекция",
      body: "Через 10 минут, в 10:00",
      color: "#a5e8f5",
      icon: "📚",
      details: ["Учёба · 10:00–11:00", "Ауд. 5"],
      action: {
        eventId: "e1",
        date: "2026-03-02",
        done: "Пройдено",
        snooze: "Через 5 мин",
        undo: "Отменить",
        marked: "Отмечено пройденным",
      },
    });
    expect(argsOf(ipc, "show_toast").toast).not.toHaveProperty("toastBody");
    expect(argsOf(ipc, "notify_actions")).toEqual({
      title: "Лекция",
      body: "Через 10 минут, в 10:00, Ауд. 5",
      eventId: "e1",
      date: "2026-03-02",
      doneLabel: "Пройдено",
      snoozeLabel: "Через 5 минут",
    });
  });
});

describe("plain notices", () => {
  it("use the own toast in the own style and a plain notification otherwise", async () => {
    let ipc = host();
    prefs();
    await notify("План на сегодня", "3 события");
    expect(sent(ipc)).toEqual(["show_toast"]);
    ipc = host();
    prefs({ style: "system" });
    await notify("План на сегодня", "3 события");
    expect(sent(ipc)).toEqual(["plugin:notification|notify"]);
    expect(argsOf(ipc, "plugin:notification|notify")).toEqual({ title: "План на сегодня", body: "3 события" });
  });

  it("offer an update with its buttons, falling back to a plain notification", async () => {
    let ipc = host();
    prefs();
    await notifyUpdate("Обновление", "1.2", { install: "Установить", later: "Позже" });
    expect(argsOf(ipc, "show_toast").toast).toMatchObject({
      icon: "✦",
      color: "#c4b5fd",
      update: { install: "Установить", later: "Позже" },
    });
    ipc = host(["show_toast"]);
    await notifyUpdate("Обновление", "1.2", { install: "Установить", later: "Позже" });
    expect(sent(ipc)).toEqual(["show_toast", "plugin:notification|notify"]);
  });

  it("ask for permission once it is missing and send nothing when refused", async () => {
    const ipc = host([], "denied");
    prefs({ style: "system" });
    await notify("t", "b");
    expect(ipc.commands()).toEqual([
      "plugin:notification|is_permission_granted",
      "plugin:notification|request_permission",
    ]);
  });

  it("resolve even when the last step fails, leaving no unhandled rejection", async () => {
    host(["plugin:notification|notify", "notify_actions"]);
    prefs({ style: "system" });
    await expect(notify("t", "b")).resolves.toBeUndefined();
    await expect(notifyEvent("t", "b", "e1", "2026-03-02", labels)).resolves.toBeUndefined();
  });

  it("are plain notifications in a page that never configured the block", async () => {
    vi.resetModules();
    const fresh = await import("./notifications");
    const ipc = host();
    await fresh.notify("t", "b");
    await fresh.notifyEvent("t", "b", "e1", "2026-03-02", labels);
    expect(sent(ipc)).toEqual(["plugin:notification|notify", "notify_actions"]);
  });
});

describe("outside the desktop shell", () => {
  function fakeNotification(permission: string) {
    const shown: unknown[][] = [];
    const ctor = Object.assign(
      function (this: unknown, ...args: unknown[]) {
        shown.push(args);
      },
      { permission, requestPermission: vi.fn() },
    );
    vi.stubGlobal("Notification", ctor);
    return { shown, ctor };
  }

  it("shows a browser notification only when it is already permitted, and never asks", async () => {
    prefs();
    const granted = fakeNotification("granted");
    await notifyEvent("Лекция", "Через 10 минут", "e1", "2026-03-02", labels, extras);
    expect(granted.shown).toEqual([["Лекция", { body: "Через 10 минут" }]]);
    const asking = fakeNotification("default");
    await notify("t", "b");
    expect(asking.shown).toEqual([]);
    expect(asking.ctor.requestPermission).not.toHaveBeenCalled();
  });

  it("subscribes nobody to answers", async () => {
    const callback = vi.fn();
    const stop = await onNotificationAction(callback);
    expect(() => stop()).not.toThrow();
  });
});

describe("answers", () => {
  it("reach the callback until the subscription ends", async () => {
    const ipc = host();
    const seen: unknown[] = [];
    const stop = await onNotificationAction((p) => seen.push(p));
    const listen = ipc.calls.find((c) => c.cmd === "plugin:event|listen")?.args as { event: string; handler: number };
    expect(listen.event).toBe("trelvik://notification-action");
    const payload = { action: "done", eventId: "e1", date: "2026-03-02" };
    ipc.dispatch(listen.handler, { event: listen.event, payload });
    stop();
    ipc.dispatch(listen.handler, { event: listen.event, payload });
    await flush();
    expect(seen).toEqual([payload]);
    expect(ipc.commands()).toContain("plugin:event|unlisten");
  });
});

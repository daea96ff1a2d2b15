// Mock D-Bus services for tests (python3-dbusmock on the session bus): start
// one from a template or bare, add methods, read the calls it received and
// make it emit signals.
import { spawn, execFile } from "node:child_process";

const PYTHON = "/usr/bin/python3";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function python(code, args, env) {
  return new Promise((resolve, reject) => {
    execFile(PYTHON, ["-c", code, ...args], { env, timeout: 15000 }, (error, stdout, stderr) => {
      if (error) return reject(new Error(stderr || error.message));
      resolve(stdout ? JSON.parse(stdout) : null);
    });
  });
}

const MOCK = `
import dbus, json, sys
name, path, op = sys.argv[1], sys.argv[2], sys.argv[3]
bus = dbus.SessionBus()
if op == "has-owner":
    print(json.dumps(bool(bus.name_has_owner(name)))); sys.exit()
mock = dbus.Interface(bus.get_object(name, path), "org.freedesktop.DBus.Mock")
if op == "calls":
    print(json.dumps([{"method": str(m), "args": list(a)} for (_, m, a) in mock.GetCalls()]))
elif op == "clear":
    mock.ClearCalls(); print("null")
elif op == "add-method":
    iface, method, in_sig, out_sig, code = sys.argv[4:9]
    mock.AddMethod(iface, method, in_sig, out_sig, code); print("null")
elif op == "emit":
    iface, signal, sig, args = sys.argv[4], sys.argv[5], sys.argv[6], json.loads(sys.argv[7])
    mock.EmitSignal(iface, signal, sig, args); print("null")
`;

export async function nameHasOwner(name, env = process.env) {
  return python(MOCK, [name, "/", "has-owner"], env);
}

/**
 * Starts a mock: {template, parameters} or {name, path, iface}. Resolves
 * once the mock owns its bus name.
 */
export async function startMock({ template, parameters, name, path, iface, env = process.env }) {
  const args = ["-m", "dbusmock", "--session"];
  if (template) {
    args.push("--template", template);
    if (parameters) args.push("--parameters", JSON.stringify(parameters));
  } else {
    args.push(name, path, iface);
  }
  const child = spawn(PYTHON, args, { env, stdio: ["ignore", "ignore", "inherit"] });
  const busName = name ?? { notification_daemon: "org.freedesktop.Notifications" }[template];
  const objectPath = path ?? { notification_daemon: "/org/freedesktop/Notifications" }[template];
  for (let i = 0; ; i++) {
    if (await nameHasOwner(busName, env)) break;
    if (child.exitCode !== null || i > 100) throw new Error(`the mock for ${busName} did not start`);
    await sleep(100);
  }
  const op = (...a) => python(MOCK, [busName, objectPath, ...a], env);
  return {
    /** [{method, args}] in the order received. */
    calls: () => op("calls"),
    clear: () => op("clear"),
    addMethod: (ifc, method, inSig, outSig, code) => op("add-method", ifc, method, inSig, outSig, code),
    emit: (ifc, signal, sig, values) => op("emit", ifc, signal, sig, JSON.stringify(values)),
    async stop() {
      if (child.exitCode === null) {
        const gone = new Promise((r) => child.once("exit", r));
        child.kill("SIGTERM");
        await gone;
      }
      while (await nameHasOwner(busName, env)) await sleep(50);
    },
  };
}

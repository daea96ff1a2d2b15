// Picks the window's root by the address fragment and mounts it; each root's
// module loads on demand, so a window loads only its own code.
import { createRoot } from "react-dom/client";
import { lazy, Suspense, type ComponentType } from "react";
import { installDragRegions } from "../shell/dragRegion";
import "./base.css";

type RootModule = Promise<{ default: ComponentType }>;

export function rootForFragment(hash: string): "toast" | "widget" | "main" {
  if (hash === "#toast") return "toast";
  if (hash === "#widget") return "widget";
  return "main";
}

const loaders: Record<ReturnType<typeof rootForFragment>, () => RootModule> = {
  toast: () => import("../toast/ToastWindow"),
  widget: () => import("../widget/Widget"),
  main: () => import("./App"),
};

export function mountWindowRoot(): void {
  document.addEventListener("contextmenu", (e) => e.preventDefault());
  installDragRegions();
  const Root = lazy(loaders[rootForFragment(window.location.hash)]);
  const container = document.getElementById("root");
  if (!container) return;
  createRoot(container).render(
    <Suspense fallback={null}>
      <Root />
    </Suspense>,
  );
}

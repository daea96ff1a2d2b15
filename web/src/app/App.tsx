// The main window's root. The screens arrive with their own modules; until
// then the window shows the product name on its title bar.
import { useEffect } from "react";
import { invoke, shellIpc } from "../shell/core";
import { getCurrentWindow } from "../shell/window";

export default function App() {
  useEffect(() => {
    if (!shellIpc()) return;
    void invoke<boolean>("launched_hidden").then((hidden) => {
      if (hidden) return;
      // A hidden web view gets no animation frames here, so the show waits
      // for a task, not for a frame.
      setTimeout(() => {
        const win = getCurrentWindow();
        void win.show().then(() => win.setFocus());
      }, 0);
    });
  }, []);
  return (
    <div style={{ height: "100%", display: "flex", flexDirection: "column", color: "#ededed", fontFamily: "sans-serif" }}>
      <div data-drag-region style={{ height: 40, display: "flex", alignItems: "center", padding: "0 16px" }}>
        Trelvik
      </div>
    </div>
  );
}

import { Suspense } from "react";
import { screenNames, moduleComponent } from "./screens";
import { ViewErrorBoundary } from "./ViewErrorBoundary";
import { uiStore } from "../ui/uiStore";

/** The current screen; nothing while its module loads. */
export function ViewSwitch() {
  const view = uiStore((s) => s.view);
  const Screen = moduleComponent(screenNames[view]);
  return (
    <ViewErrorBoundary view={view} onReset={() => uiStore.getState().go("today", new Date())}>
      <Suspense fallback={null}>
        <Screen />
      </Suspense>
    </ViewErrorBoundary>
  );
}

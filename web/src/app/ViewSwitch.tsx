import { Suspense } from "react";
import { PageHeader } from "./PageHeader";
import { screenNames, moduleComponent } from "./screens";
import { navItems } from "./navItems";
import { ViewErrorBoundary } from "./ViewErrorBoundary";
import { uiStore, type ViewId } from "../ui/uiStore";

function Placeholder({ view }: { view: ViewId }) {
  const label = navItems.find((n) => n.view === view)?.label ?? view;
  return <PageHeader title={label} />;
}

/** The current screen; nothing while its module loads. */
export function ViewSwitch() {
  const view = uiStore((s) => s.view);
  const Screen = moduleComponent(screenNames[view]);
  return (
    <ViewErrorBoundary view={view} onReset={() => uiStore.getState().go("today", new Date())}>
      <Suspense fallback={null}>{Screen ? <Screen /> : <Placeholder view={view} />}</Suspense>
    </ViewErrorBoundary>
  );
}

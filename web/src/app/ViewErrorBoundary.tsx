import { TriangleAlert } from "lucide-react";
import { Component, type ReactNode } from "react";
import { uiText } from "../i18n/language";
import { errorMessage } from "../store/repository";
import { Button } from "../ui/kit/Button";
import type { ViewId } from "../ui/uiStore";

interface Props {
  view: ViewId;
  onReset(): void;
  children: ReactNode;
}

interface State {
  failure: unknown;
  failedView: ViewId | null;
}

/** A screen that fails (its module included) is replaced by a notice; the frame keeps working. */
export class ViewErrorBoundary extends Component<Props, State> {
  state: State = { failure: null, failedView: null };

  static getDerivedStateFromError(failure: unknown): Partial<State> {
    return { failure: failure ?? new Error("unknown failure") };
  }

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    // Switching to another view by any means clears the failure.
    if (state.failure !== null && state.failedView !== null && state.failedView !== props.view)
      return { failure: null, failedView: null };
    if (state.failure !== null && state.failedView === null) return { failedView: props.view };
    return null;
  }

  componentDidCatch(failure: unknown): void {
    console.error(failure);
  }

  render() {
    if (this.state.failure === null) return this.props.children;
    return (
      <div className="flex h-full items-center justify-center p-8">
        <div
          role="alert"
          className="flex max-w-[460px] flex-col items-center gap-3 rounded-[16px] border border-glass bg-raised p-8 text-center"
        >
          <span className="flex size-11 items-center justify-center rounded-[12px] bg-butter text-ink">
            <TriangleAlert size={20} />
          </span>
          <h2 className="text-[18px] font-medium tracking-tight">{uiText.crash.title}</h2>
          <p className="text-[14px] text-muted">{uiText.crash.text}</p>
          <code className="max-w-full truncate font-mono text-[12px] text-subtle">
            {errorMessage(this.state.failure)}
          </code>
          <Button
            variant="primary"
            size="sm"
            onClick={() => {
              this.setState({ failure: null, failedView: null });
              this.props.onReset();
            }}
          >
            {uiText.crash.back}
          </Button>
        </div>
      </div>
    );
  }
}

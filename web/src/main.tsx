// The early start comes first: the bundle keeps this order of evaluation.
import { startedRoot } from "./app/earlyStart";
import { mountWindowRoot } from "./app/mountWindowRoot";

mountWindowRoot(document, undefined, startedRoot);

import { mountWindowRoot } from "./app/mountWindowRoot";

mountWindowRoot();

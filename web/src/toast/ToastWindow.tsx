export default function ToastWindow() {
  return null;
}

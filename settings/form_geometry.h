// The geometry of a form as the settings store reads and writes it: window
// state and the four edges in twips. Forms implement it; the settings code
// knows nothing else about them.
#pragma once

namespace qxd {

// Window states of a form.
constexpr int kWindowNormal = 0;
constexpr int kWindowMinimized = 1;
constexpr int kWindowMaximized = 2;

class FormGeometry {
 public:
  virtual ~FormGeometry() = default;

  // 0 normal, 1 minimised, 2 maximised.
  virtual int WindowState() const = 0;
  virtual double Height() const = 0;  // twips
  virtual double Width() const = 0;
  virtual double Top() const = 0;
  virtual double Left() const = 0;

  // A setter may throw RuntimeError for a value the form cannot take (for
  // example 380 for a window state outside 0..2); the caller reports it.
  virtual void SetWindowState(int state) = 0;
  virtual void SetHeight(double twips) = 0;
  virtual void SetWidth(double twips) = 0;
  virtual void SetTop(double twips) = 0;
  virtual void SetLeft(double twips) = 0;
};

}  // namespace qxd

local function hanoi(n, f, t, v, m)
  if n > 0 then
    m = hanoi(n - 1, f, v, t, m)
    m = (m * 3 + f * 5 + t) % 100003
    m = hanoi(n - 1, v, t, f, m)
  end
  return m
end
local moves = 0
for r = 1, 30 do
  moves = hanoi(16, 1, 3, 2, moves)
end
print("result " .. moves)

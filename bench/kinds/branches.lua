local function branch(d, v, sum, n)
  n = n + 1
  sum = (sum + v * d) % 100003
  if d > 0 then
    sum, n = branch(d - 1, (v * 2) % 1009, sum, n)
    sum, n = branch(d - 1, (v * 2 + 1) % 1009, sum, n)
  end
  return sum, n
end
local total, nodes = 0, 0
for r = 1, 30 do
  total, nodes = branch(16, r, total, nodes)
end
print("result " .. (total + nodes))

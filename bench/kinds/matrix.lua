local a, b, c = {}, {}, {}
for i = 0, 79 do
  a[i], b[i], c[i] = {}, {}, {}
  for j = 0, 79 do
    a[i][j] = (i + j) / 80
    b[i][j] = ((i * j) % 7) / 7
  end
end
local total = 0.0
for rep = 1, 10 do
  for i = 0, 79 do
    for j = 0, 79 do
      local s = 0.0
      for k = 0, 79 do
        s = s + a[i][k] * b[k][j]
      end
      c[i][j] = s / rep
    end
  end
  for i = 0, 79 do
    for j = 0, 79 do
      total = total + c[i][j]
    end
  end
end
print("result " .. math.floor(total * 1000))
